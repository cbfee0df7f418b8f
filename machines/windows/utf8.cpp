// UTF-8 to UTF-16 and back with Windows' converter; bytes that are not UTF-8 become U+FFFD.
#include "machines/windows/utf8.h"

#include <windows.h>

namespace tarvel {

std::wstring Widen(std::string_view utf8) {
  // The converter fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  // Measures only: the explicit length means no terminator is needed or counted. Four UTF-8 bytes
  // for one character beyond U+FFFF give n = 2, a surrogate pair.
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Here n counts bytes: the single unit U+20AC gives 3. CP_UTF8 requires both default-character
  // arguments to be null.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

}  // namespace tarvel
