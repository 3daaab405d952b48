package=libwebp
version=1.2.4-0.2+deb12u1
