package=lcms2
version=2.14-2+deb12u1
