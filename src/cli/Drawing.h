#pragma once
// What the commands that draw (report, wave --bmp, wavetrain) share: a Qt application that
// works headless and says nothing on stderr, and the format and colour-depth options of the
// pictures.

#include <memory>
#include <string>

#include "PictureFile.h"

class QGuiApplication;

namespace vardex::cli {

class Args;

// Qt's own messages (notes about the runtime folder, fonts, the platform) are dropped, so
// that every failure stays one line of ours; a fatal one ends the program with one line.
// main installs this before any command runs.
void installQuietQt();

// The drawing commands' application: offscreen unless QT_QPA_PLATFORM names a platform,
// with the program's font faces and the C numeric locale (the window sets the user's).
// Without a usable XDG_RUNTIME_DIR (cron, ssh, CI) it gets a private runtime folder of
// its own, removed again with the session. Keep the session in the command's scope: it
// lives as long as the command's pictures.
class DrawingSession {
public:
    DrawingSession();
    ~DrawingSession();
    DrawingSession(const DrawingSession&) = delete;
    DrawingSession& operator=(const DrawingSession&) = delete;

private:
    std::string m_runtimeFolder; // ours to remove; empty when the environment had one
    std::unique_ptr<QGuiApplication> m_app;
};

std::unique_ptr<DrawingSession> startDrawing();

// --depth BITS: a colour depth in bits (rounded up to 1, 4, 8, 24 or 32) or 100 for the
// screen's.
int parseDepth(Args& args, const std::string& option);

// The format the picture file out (given with option) asks for: PNG for ".png", else BMP.
// Another picture format's name is a usage error, and so is a colour depth for a PNG (which
// is always 8-bit RGB).
PictureFormat pictureFormatOption(const std::string& out, const std::string& option,
                                  bool depthGiven);

} // namespace vardex::cli
