// The interchange files the export program writes, built in memory from a
// database's fields and its live records in export order. Lines end with
// carriage return and line feed. A numeric field (name ending with "#") is
// written as its value in shortest form (ShortestNumber); a text field as its
// value without trailing blanks. The field-name row and the ruler row (one
// "=" per character of the field) are the two heading rows of the cell and
// DIF files; records take rows 3, 4, 5 ... there.
//
// NAME.WS, mail-merge: one line per record, the fields joined by commas:
//   "SMITH",,12.5
//   a text value in double quotes, a quote inside it doubled; a blank text
//   value as nothing; a number bare.
// NAME.VC, spreadsheet cells: "/GRM", "/W1", "/GOC", "/GC9", then one line
// per cell, row by row:
//   >A1:"NAME          text cell (no closing quote)
//   >C3:12.5           number cell
// columns A..Z, then AA, AB ... from the 27th field; last line
//   /X>A1:>F120:       column N + 1, then the record count it is given.
// NAME.DIF, Data Interchange Format: TABLE 0,1 "" / VECTORS 0,N "" /
// TUPLES 0,count "" / DATA 0,0 "", then per row "-1,0" "BOT" and per cell
// either 1,0 "text" (a quote inside doubled, field names too) or 0,number V;
// at the end "-1,0" "EOD".
// NAME.TXT: the first L characters of every record, blanks kept.
// NAME.CSV, comma-separated values with a heading row: the field names as
// stored, then one row per record, the values joined by commas:
//   NAME,"CITY, STATE",AMOUNT#
//   SMITH,"BOSTON, MA",12.5
//   "  Adams","say ""hi""",
//   a value is quoted when it holds a comma, a quote (doubled inside), a CR
//   or an LF, or begins with a blank; a blank "#" field is an empty value.
#ifndef KX_EXPORT_EXPORT_FORMATS_H_
#define KX_EXPORT_EXPORT_FORMATS_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"

namespace kx {

enum class ExportFormat { kMailMerge, kVisiCalc, kDif, kText, kCsv };

// "WS", "VC", "DIF", "TXT", "CSV".
std::string_view ExportExtension(ExportFormat format);

// The most records a file of the format carries: the cell and DIF files
// number their rows up to 10,000, two of them headings; the others carry
// every record a database holds.
int ExportRecordLimit(ExportFormat format);

// Field i of a record as the files write it (text trimmed on the right,
// number in shortest form).
std::string ExportValue(const Layout& layout, int field, std::string_view record);

// Column name of field i (1-based): A..Z, then AA, AB, ...
std::string CellColumn(int field);

// The file in pieces, for a writer that reads records one at a time:
// `tuple_count` is the DIF's record count, `row` a record's row (3 for the
// first record), `cell_file_count` the count on the cell file's last line.
void AppendExportHead(ExportFormat format, const Layout& layout, int tuple_count, std::string& out);
void AppendExportRecord(ExportFormat format, const Layout& layout, std::string_view record, int row,
                        std::string& out);
void AppendExportTail(ExportFormat format, const Layout& layout, int cell_file_count, std::string& out);

// A whole file of `records` (data records, at least L bytes each, in export
// order). The DIF counts the records given; the cell file's last line carries
// `cell_file_count`.
std::string ExportFile(ExportFormat format, const Layout& layout, const std::vector<std::string>& records,
                       int cell_file_count);

}  // namespace kx

#endif  // KX_EXPORT_EXPORT_FORMATS_H_
