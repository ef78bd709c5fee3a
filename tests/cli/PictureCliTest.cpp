// vardex-cli wave --bmp and wavetrain -o: the picture's format follows the name, a PNG for
// ".png" (any letter case) and a bitmap otherwise, the same pixels either way; the name of
// another picture format, or a colour depth for a PNG, is a usage error that writes nothing.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <filesystem>

#include "CliRunner.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::string signature(const std::string& path) {
    return slurp(path).substr(0, 4);
}

QImage picture(const std::string& path) {
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PictureCli, TheNameChoosesPngOrBitmap) {
    TempDir dir;
    SimulationOptions o;
    o.points = 120; // a wave train of two bands
    const std::string input = dir.file("pile.CS");
    ASSERT_TRUE(writeProfile(simulateProfile(o), input).ok());

    struct Case {
        std::vector<std::string> args; // the output's name last but one, "@" for the folder
        const char* signature;
        int width, height;
    } cases[] = {
        {{"wave", input, "--point", "5", "--bmp", "@w.bmp"}, "BM", 675, 320},
        {{"wave", input, "--point", "5", "--bmp", "@w.png"}, "\x89PNG", 675, 320},
        {{"wave", input, "--point", "5", "--bmp", "@w2.PNG"}, "\x89PNG", 675, 320},
        {{"wave", input, "--point", "5", "--bmp", "@w"}, "BM", 675, 320},
        {{"wavetrain", input, "-o", "@t.bmp"}, "BM", 600, 2400},
        {{"wavetrain", input, "-o", "@t.png"}, "\x89PNG", 600, 2400},
    };
    for (Case& c : cases) {
        for (std::string& a : c.args)
            if (a[0] == '@')
                a = dir.file(a.substr(1));
        const std::string& out = c.args.back();
        SCOPED_TRACE(out);
        const CliResult r = runCli(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(signature(out).substr(0, std::strlen(c.signature)), c.signature);
        EXPECT_EQ(picture(out).size(), QSize(c.width, c.height));
    }
    EXPECT_EQ(picture(dir.file("w.png")), picture(dir.file("w.bmp")));
    EXPECT_EQ(picture(dir.file("t.png")), picture(dir.file("t.bmp")));

    struct Refused {
        std::vector<std::string> args;
        std::string named; // what the message names
    } refused[] = {
        {{"wave", input, "--point", "5", "--bmp", dir.file("x.jpg")}, "x.jpg"},
        {{"wave", input, "--point", "5", "--bmp", dir.file("x.GIF")}, "x.GIF"},
        {{"wave", input, "--point", "5", "--bmp", dir.file("x.png"), "--depth", "8"}, "--depth"},
        {{"wavetrain", input, "-o", dir.file("x.tiff")}, "x.tiff"},
        {{"wavetrain", input, "-o", dir.file("x.png"), "--depth", "24"}, "--depth"},
    };
    for (const Refused& c : refused) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.code, 2) << c.named << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    for (const char* name : {"x.jpg", "x.GIF", "x.png", "x.tiff"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
}
