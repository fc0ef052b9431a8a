/*
 * Builds the three files of a database in memory, stores them through a headless machine or
 * straight into a folder, and reads such files back as field values. One builder does the layout
 * and the scrambling, and both writers only store its bytes. The reader goes from index to data
 * and unscrambles nothing, so it needs files built without an access code.
 */
#include "testing/sample_database.h"

#include <fstream>

#include "common/database/header_file.h"
#include "common/database/scrambler.h"

namespace kx {

SampleFiles SampleDatabaseFiles(const std::vector<FieldDef>& fields,
                                const std::vector<std::vector<std::string>>& records, std::string_view code,
                                const std::vector<int>& order) {
  const Layout layout = MakeLayout(fields);
  const ScrambleKey key = DeriveKey(code);
  SampleFiles files;
  files.hdr = FormatHeader(fields, key);
  // One slot more than there are records: entries are looked up by record number, which starts at
  // 1, and slot 0 stays an empty string.
  std::vector<std::string> entries(records.size() + 1);
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t r = i + 1;
    std::string record = records[i].empty() ? DeletedRecord(layout) : JoinRecord(layout, records[i]);
    entries[r] = std::string(static_cast<size_t>(layout.entry_size), ' ');
    // The entry is taken from the record while it is still plain; the next step scrambles the
    // record in place.
    WriteIndexEntry(layout, record.data(), static_cast<int>(r), entries[r].data());
    Scramble(record, static_cast<uint16_t>(r), key);
    files.dta += record;
  }
  std::string data_end = DataEndMarker(layout);
  // The end marker is scrambled as the record after the last one, number 7 after six records.
  Scramble(data_end, static_cast<uint16_t>(records.size() + 1), key);
  files.dta += data_end;

  std::vector<int> listed = order;
  // An empty order means every record, so it cannot ask for an index without entries.
  if (listed.empty()) {
    for (size_t r = 1; r <= records.size(); ++r) listed.push_back(static_cast<int>(r));
  }
  for (size_t p = 1; p <= listed.size(); ++p) {
    // A copy is taken, so a record listed twice is scrambled from its plain entry both times. A
    // number past the last record makes at() throw.
    std::string entry = entries.at(static_cast<size_t>(listed[p - 1]));
    // An index entry is scrambled by its place in the index, not by its record number: with the
    // order {3, 1}, record 3's entry uses 1, record 1's uses 2 and the end marker 3.
    Scramble(entry, static_cast<uint16_t>(p), key);
    files.inx += entry;
  }
  std::string index_end = IndexEndMarker(layout);
  Scramble(index_end, static_cast<uint16_t>(listed.size() + 1), key);
  files.inx += index_end;
  return files;
}

void WriteSampleDatabase(const HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                         const std::vector<std::vector<std::string>>& records, std::string_view code,
                         const std::vector<int>& order) {
  const SampleFiles files = SampleDatabaseFiles(fields, records, code, order);
  const std::string base(db);
  m.WriteFile(base + ".HDR", files.hdr);
  m.WriteFile(base + ".DTA", files.dta);
  m.WriteFile(base + ".INX", files.inx);
}

void WriteSampleDatabase(const std::filesystem::path& drive_folder, std::string_view name,
                         const std::vector<FieldDef>& fields, const std::vector<std::vector<std::string>>& records,
                         std::string_view code) {
  const SampleFiles files = SampleDatabaseFiles(fields, records, code);
  const std::string base(name);
  // Each temporary stream closes at the end of its statement, so the files are complete on return.
  std::ofstream(drive_folder / (base + ".HDR"), std::ios::binary) << files.hdr;
  std::ofstream(drive_folder / (base + ".DTA"), std::ios::binary) << files.dta;
  std::ofstream(drive_folder / (base + ".INX"), std::ios::binary) << files.inx;
}

std::vector<std::vector<std::string>> IndexedValues(const HeadlessMachine& m, std::string_view db,
                                                     const std::vector<FieldDef>& fields) {
  const Layout layout = MakeLayout(fields);
  const std::string data = m.ReadFile(std::string(db) + ".DTA");
  const std::string index = m.ReadFile(std::string(db) + ".INX");
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  const size_t record_size = static_cast<size_t>(layout.record_size());
  std::vector<std::vector<std::string>> records;
  // Stops at the end marker, or where less than a whole entry is left.
  for (size_t at = 0; at + entry_size <= index.size(); at += entry_size) {
    const std::string entry = index.substr(at, entry_size);
    if (IsIndexEnd(entry)) break;
    const size_t r = static_cast<size_t>(EntryRecordNumber(entry));
    // Record numbers start at 1: with records of 27 bytes, record 3 begins at byte 54.
    records.push_back(SplitRecord(layout, data.substr((r - 1) * record_size, record_size)));
  }
  return records;
}

ChainContext HandedContext(std::string_view db, const std::vector<FieldDef>& fields, int record_count,
                           std::string_view code, HandOverMark mark) {
  const Layout layout = MakeLayout(fields);
  ChainContext c;
  c.database = std::string(db);
  // The sign alone carries the mark: a length of 26 is handed over as -26.
  c.record_length = static_cast<int16_t>(mark == HandOverMark::kMarked ? -layout.record_length : layout.record_length);
  c.entry_size = static_cast<int16_t>(layout.entry_size);
  c.screen_width = 80;
  c.record_count = static_cast<int16_t>(record_count);
  c.field_count = static_cast<int16_t>(fields.size());
  c.foreground = 7;
  c.background = 0;
  c.access_code = std::string(code);
  for (size_t i = 0; i < fields.size(); ++i) {
    // The context's field arrays count from 1, so the first field goes into slot 1 and slot 0 is
    // left alone.
    c.field_names[i + 1] = fields[i].name;
    c.field_lengths[i + 1] = static_cast<int16_t>(fields[i].length);
  }
  return c;
}

void OpenSampleDatabase(HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                        const std::vector<std::vector<std::string>>& records) {
  WriteSampleDatabase(m, db, fields, records);
  // The count takes in deleted records too, as they have entries in the index.
  m.context = HandedContext(db, fields, static_cast<int>(records.size()));
}

std::filesystem::path WriteCodeFile(const HeadlessMachine& m, std::string_view code) {
  const std::filesystem::path path = m.root() / "code";
  {
    // The inner block closes the stream, so the code is on file before the path is returned.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << code << "\n";
  }
  // Replaces the whole mode, which drops whatever the umask left to group and others.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return path;
}

}  // namespace kx
