package=libheif
version=1.15.1-1+deb12u3
