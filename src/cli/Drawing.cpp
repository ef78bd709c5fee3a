/*
 * Sets up a headless Qt application for the drawing commands and checks their picture options. A
 * session first settles the environment variables, then creates the application, and its
 * destructor undoes this in reverse order. The message handler shares the runtime folder's path
 * with the session through a global, because a fatal Qt message ends the process without running
 * destructors.
 */
#include "Drawing.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Args.h"
#include "BitmapWriter.h"
#include "FontFaces.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

// The private runtime folder of the running session, for the fatal exit to remove.
std::string g_runtimeFolder;

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg)
        return;
    // Qt cannot go on (no platform plugin could start): one line, and the exit of a
    // failed output rather than an abort.
    std::fputs("vardex-cli: 无法启动绘图所需的图形系统（请检查 QT_QPA_PLATFORM）\n", stderr);
    std::fflush(stderr);
    // _Exit skips the session's destructor, so the folder is removed here; rmdir succeeds only if
    // it is empty.
    if (!g_runtimeFolder.empty())
        ::rmdir(g_runtimeFolder.c_str());
    std::_Exit(1);
}

// A runtime folder Qt accepts: a folder of this user that only this user may enter.
bool usableRuntimeFolder(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

std::string makePrivateRuntimeFolder() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "vardex-runtime-XXXXXX").string();
    if (ec)
        pattern = "/tmp/vardex-runtime-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data())) // mode 0700
        return {};
    return pattern;
}

} // namespace

void installQuietQt() {
    qInstallMessageHandler(quietHandler);
}

DrawingSession::DrawingSession() {
    // Static because QGuiApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "vardex-cli";
    static char* argv[] = {name, nullptr};
    // Both variables must be set before the application is constructed, since Qt reads them while
    // starting. If no folder can be made, XDG_RUNTIME_DIR stays as it was.
    if (!usableRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"))) {
        m_runtimeFolder = makePrivateRuntimeFolder();
        if (!m_runtimeFolder.empty())
            ::setenv("XDG_RUNTIME_DIR", m_runtimeFolder.c_str(), 1);
        g_runtimeFolder = m_runtimeFolder;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_app = std::make_unique<QGuiApplication>(argc, argv);
    // Must follow the constructor, which on Unix sets the locale from the environment and could
    // bring in a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutions();
}

DrawingSession::~DrawingSession() {
    // The application goes first, as it may still be using the runtime folder.
    m_app.reset();
    if (!m_runtimeFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_runtimeFolder, ec);
        g_runtimeFolder.clear();
    }
}

std::unique_ptr<DrawingSession> startDrawing() {
    // Null means an application already exists, and its owner keeps it alive.
    if (QGuiApplication::instance())
        return nullptr;
    return std::make_unique<DrawingSession>();
}

int parseDepth(Args& args, const std::string& option) {
    const int depth = int(parseInteger(args.value(), option, 1, kScreenDepthRequest));
    // The parsed range runs up to the screen request, so 33 to 99 have to be refused here.
    if (depth > 32 && depth != kScreenDepthRequest)
        usageError(strprintf("%s 取 1 到 32 的位数（或 100 表示屏幕的颜色深度），%d 不行",
                             option.c_str(), depth));
    return depth;
}

PictureFormat pictureFormatOption(const std::string& out, const std::string& option,
                                  bool depthGiven) {
    const std::optional<PictureFormat> format = pictureFormatForPath(out);
    if (!format)
        usageError(strprintf("%s：不能保存为这种图片格式 %s（可以保存为 %s）", option.c_str(),
                             out.c_str(), writablePictureExtensions()));
    if (*format == PictureFormat::Png && depthGiven)
        usageError("--depth 只用于 BMP 图片，PNG 图片总是 24 位颜色");
    return *format;
}

} // namespace vardex::cli
