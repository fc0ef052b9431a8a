// The extensions of the files on the drives. A database "A:CLIENTS" is the
// files A:CLIENTS.HDR (header), .INX (index), .DTA (data) and, when smart
// keys are set, .KEY; beside them stand the system's own .LCK (the lock) and
// .CMT (the record of a commit of the database's files under way), which
// file listings leave out. A report or label list printed to disk is .LST.
// The names stand here, at the bottom, because the drives and the locks
// need the system's two as much as every program needs the rest.
#ifndef KX_PLATFORM_FILES_FILE_EXTENSIONS_H_
#define KX_PLATFORM_FILES_FILE_EXTENSIONS_H_

#include <array>
#include <string_view>

namespace kx {

inline constexpr std::string_view kHeaderExt = ".HDR";
inline constexpr std::string_view kIndexExt = ".INX";
inline constexpr std::string_view kDataExt = ".DTA";
inline constexpr std::string_view kKeyExt = ".KEY";
inline constexpr std::string_view kLockExt = ".LCK";
inline constexpr std::string_view kCommitRecordExt = ".CMT";
inline constexpr std::string_view kListExt = ".LST";

// Every file of a database, in the order they are copied and listed.
inline constexpr std::array<std::string_view, 4> kDatabaseFileExts = {kHeaderExt, kDataExt, kIndexExt, kKeyExt};

// True for a name that ends with `ext`.
inline bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext;
}

}  // namespace kx

#endif  // KX_PLATFORM_FILES_FILE_EXTENSIONS_H_
