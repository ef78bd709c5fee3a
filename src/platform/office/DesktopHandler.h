#pragma once
// Whether the desktop has a program that opens a given kind of document. Handing a file to
// the desktop (xdg-open) succeeds even when nothing can open it, so the office commands ask
// first and, when there is no program, tell the user where the file was saved instead.

#include <QString>
#include <functional>
#include <optional>

namespace vardex::office {

enum class HandlerState {
    Found,   // a default program is set for the file's type
    None,    // the desktop knows none
    Unknown, // the question could not be asked (no xdg-mime): try opening anyway
};

// By the MIME type of path's file name, asked of `xdg-mime query default` (arguments
// passed directly, no shell).
HandlerState defaultHandlerFor(const QString& path);

// The query behind defaultHandlerFor: MIME type → the handler's desktop entry, an empty
// text for none, nothing when the question could not be asked. Tests install their own;
// an empty function restores xdg-mime.
using HandlerQuery = std::function<std::optional<QString>(const QString& mimeType)>;
void setHandlerQuery(HandlerQuery query);

} // namespace vardex::office
