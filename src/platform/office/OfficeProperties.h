#pragma once
// What the office documents we write say about themselves: the program that wrote them and
// its version (the application properties), the user's name as their author and the time
// they were written (the core properties and the archive's entries).

#include <ctime>
#include <string>

namespace vardex::office {

inline constexpr const char* kOfficeApplication = "Vardex";

// The program's version in the form the application properties take, "XX.YYYY": 1.10 gives
// "01.0010".
std::string officeAppVersion();

// The user's name: the account's full name, else its login name; empty when neither is known.
std::string officeUserName();

// A time in the W3C date-time form of the core properties, in UTC: "2024-03-05T08:09:10Z".
std::string w3cdtfTime(std::time_t t);

// The properties parts of a package, brought up to date for a document written at t by this
// program: in core (docProps/core.xml) the created and modified times and, when the user's
// name is known, the creator and the last author; in app (docProps/app.xml) the application
// and its version. A part that cannot be read as XML is left as it is.
std::string updatedCoreProperties(const std::string& core, std::time_t t);
std::string updatedAppProperties(const std::string& app);

} // namespace vardex::office
