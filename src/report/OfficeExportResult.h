#pragma once
// What a Word or Excel export tells its caller: done (with the file it wrote), the office
// program could not be had, or one of its calls failed (which one, and the program's
// reason). The window turns it into a message; the command-line tool into a line on stderr.

#include <string>

namespace vardex {

struct OfficeExportResult {
    enum class Status {
        Done,
        NoService,  // the application object could not be created
        CallFailed, // a call reported an error; the export stopped there
    };
    Status status = Status::Done;
    std::string failedCall; // "Documents.Open", "ActiveDocument.SaveAs", ...
    std::string message;    // for the user
    std::string path;       // the document written (Done)

    bool ok() const { return status == Status::Done; }
};

} // namespace vardex
