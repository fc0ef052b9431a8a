// Database strings: drive letter, ":" and base name ("A:CLIENTS"). The files
// of a database are that string with ".HDR", ".DTA", ".INX" or ".KEY"
// appended. A base name ending with "!" marks a protected (scrambled)
// database.
#ifndef KX_COMMON_DATABASE_DATABASE_NAME_H_
#define KX_COMMON_DATABASE_DATABASE_NAME_H_

#include <string>
#include <string_view>

namespace kx {

// True for "D:NAME" with D from A to H and NAME 1 to 8 characters of A-Z,
// 0-9 and "!".
bool IsValidDatabaseString(std::string_view db);
bool IsValidBaseName(std::string_view name);

inline bool IsProtectedName(std::string_view db) { return !db.empty() && db.back() == '!'; }

// The part after "D:".
std::string BaseName(std::string_view db);

// "A:CLIENTS" + ".HDR".
inline std::string FileSpec(std::string_view db, std::string_view extension) {
  return std::string(db) + std::string(extension);
}

}  // namespace kx

#endif  // KX_COMMON_DATABASE_DATABASE_NAME_H_
