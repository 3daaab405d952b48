// Small RAII holders shared by the modules that talk to the shell.
#pragma once
#include <windows.h>
#include <objbase.h>

// Holds a COM apartment for a shell dialog while it runs.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};
