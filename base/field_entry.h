// The entry of one field value into the record buffer, shared by adding a
// record and by the modify screen.
//
// A field named exactly TIME*, DATE*, YYMMDD*, YR*, MO*, DY* or EMPTY* takes
// its value from the clock (or a blank) without reading a key. A numeric
// field (name ending in "#") takes only digits, - . + blank D E d e and the
// two ditto marks. A ditto mark (a lone " or ') keeps the value the buffer
// already holds, that of the record entered or shown before. Whatever the
// answer, the buffer value ends up exactly as long as its field.
#ifndef KX_BASE_FIELD_ENTRY_H_
#define KX_BASE_FIELD_ENTRY_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/base_session.h"
#include "platform/clock.h"

namespace kx {

// The automatic value of a field with this name at this time, or none for an
// ordinary field. The date is taken as MM-DD-YYYY and the time as HH:MM:SS.
std::optional<std::string> AutomaticValue(std::string_view field_name, const DateTime& now);

// The allowed ranges for typing into a field of this name.
std::string FieldCharacters(std::string_view field_name);

// Runs the entry of field `field` (1-based) with the cursor at its value
// position and sets its buffer value. Returns the typed answer (the
// automatic value for an automatic field), so that the caller can tell an
// empty key field.
std::string EnterField(BaseSession& s, int field);

}  // namespace kx

#endif  // KX_BASE_FIELD_ENTRY_H_
