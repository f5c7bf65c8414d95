// Basic value types shared by the host services and the module.
#pragma once

#include <cstdint>
#include <string>

// Wide text of the module: UTF-8 std::string on Linux, as in cpprestsdk.
namespace utility {
typedef std::string string_t;
}

typedef struct HWND__* HWND;
typedef unsigned int UINT;
typedef uintptr_t UINT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct RECT {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
};

struct POINT {
  long x = 0;
  long y = 0;
};

inline constexpr COLORREF MakeRGB(unsigned r, unsigned g, unsigned b) {
  return (COLORREF)((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Show states of ShowWindow.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Symbols that the module exports to the host.
#define VERDAN_API __attribute__((visibility("default")))
