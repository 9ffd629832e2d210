// The current user's registry on Windows: RegCreateKeyExA below
// HKEY_CURRENT_USER (its disposition says whether the key is new), and the
// value calls as they are. Only REG_SZ and REG_DWORD (4 bytes) are written.
#include <windows.h>

#include "platform/platform.h"

namespace {

// PlatRegKey is the HKEY itself in another type, so converting it back costs nothing and there is
// nothing extra to free.
HKEY Native(PlatRegKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

// Opens the key for reading and writing, creating it when absent. The caller owns the returned
// handle and gives it back through PlatRegCloseKey; null stands for failure.
PlatRegKey PlatRegOpenKey(const char* subKey, bool* created) {
  // Cleared before the first exit, so a failed open leaves created as false and not unset.
  if (created != nullptr) *created = false;
  if (subKey == nullptr) return nullptr;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                      &key, &disposition) != ERROR_SUCCESS)
    return nullptr;
  if (created != nullptr) *created = disposition == REG_CREATED_NEW_KEY;
  return reinterpret_cast<PlatRegKey>(key);
}

bool PlatRegQueryValue(PlatRegKey key, const char* name, uint32_t* type, void* data,
                       uint32_t* size) {
  if (key == nullptr || name == nullptr || size == nullptr) return false;
  // storedSize goes in as the capacity of data and comes back as the size of the stored value.
  DWORD storedType = 0, storedSize = *size;
  LONG result = RegQueryValueExA(Native(key), name, nullptr, &storedType,
                                 static_cast<BYTE*>(data), &storedSize);
  // A buffer that is too small still reports type and needed size although the answer is false, so
  // a caller can enlarge it and ask again. With null data the query succeeds and gives the size
  // alone.
  if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return false;
  if (type != nullptr) *type = storedType;
  *size = storedSize;
  return result == ERROR_SUCCESS;
}

bool PlatRegSetValue(PlatRegKey key, const char* name, uint32_t type, const void* data,
                     uint32_t size) {
  // Null data is accepted together with size 0. For REG_SZ the size counts the terminating NUL.
  if (key == nullptr || name == nullptr || (data == nullptr && size != 0)) return false;
  if (type != kRegSz && type != kRegDword) return false;
  if (type == kRegDword && size != 4) return false;
  return RegSetValueExA(Native(key), name, 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

bool PlatRegDeleteValue(PlatRegKey key, const char* name) {
  return key != nullptr && name != nullptr && RegDeleteValueA(Native(key), name) == ERROR_SUCCESS;
}

bool PlatRegCloseKey(PlatRegKey key) {
  // Closing a null key succeeds, so the result of a failed open can be closed without a check.
  return key == nullptr || RegCloseKey(Native(key)) == ERROR_SUCCESS;
}
