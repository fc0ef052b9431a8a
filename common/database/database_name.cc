/*
 * Checks and splits database strings with plain character comparisons; the check of a whole string
 * hands the part after the colon to the base-name check.
 */
#include "common/database/database_name.h"

namespace kx {

bool IsValidBaseName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!')) return false;
  }
  return true;
}

bool IsValidDatabaseString(std::string_view db) {
  // The size test comes first so that db[0] and db[1] exist.
  return db.size() >= 3 && db[0] >= 'A' && db[0] <= 'H' && db[1] == ':' && IsValidBaseName(db.substr(2));
}

std::string BaseName(std::string_view db) {
  size_t colon = db.find(':');
  return std::string(colon == std::string_view::npos ? db : db.substr(colon + 1));
}

}  // namespace kx
