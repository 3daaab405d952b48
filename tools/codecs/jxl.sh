package=jpeg-xl
version=0.7.0-10+deb12u1
