package=brotli
version=1.0.9-2+deb12u1
