package=dav1d
version=1.0.0-2+deb12u1
