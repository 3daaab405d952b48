package=libde265
version=1.0.11-1+deb12u4
