// The format definition screen, on which a new report format is built item
// by item, and the title question that ends it.
//
// The field names are listed as on every field screen; each answer appends
// one item: "/" a line break, "*" the record number, "=n" a tab, "<" a
// backspace, a text in quotation marks, ">n" n blanks, "(...)NAME:w.d" a
// computed column, and anything else the first field whose name begins with
// it. An empty answer ends the format.
#ifndef KX_PRINT_FORMAT_DEFINITION_H_
#define KX_PRINT_FORMAT_DEFINITION_H_

#include <string>

#include "print/print_session.h"
#include "print/report_format.h"

namespace kx {

// Runs the screen and the title question; returns the measured format.
ReportFormat DefineFormat(PrintSession& s);

// Asks for the report title (up to 39 characters) and takes its options.
void AskTitle(PrintSession& s, ReportFormat& format);

// The field names at their places on a cleared screen.
void ShowFieldNames(PrintSession& s);

}  // namespace kx

#endif  // KX_PRINT_FORMAT_DEFINITION_H_
