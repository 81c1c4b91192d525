// The recording host's report of a registration as JSON: what the library
// declared, with four-character codes as their characters and their number.
#pragma once

#include <string>

#include "tools/host/json_writer.h"
#include "tools/host/registration_record.h"

namespace host {

// The four characters of a code, most significant byte first.
std::string FourCharText(std::uint32_t code);

// Writes the record's members into the object that writer has open.
void WriteRegistration(JsonWriter& writer, const RegistrationRecord& record);

// The record as one JSON document.
std::string RegistrationJson(const RegistrationRecord& record);

} // namespace host
