package=highway
version=1.0.3-3+deb12u1
