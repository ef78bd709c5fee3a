// vardex-cli points FILE [--json|--csv] [--waves]: one record per measuring point. The
// text form is the section data table with its display formats; JSON and CSV carry the
// stored single-precision values exactly ("%.9g") under the data model's names. A JSON
// record names its point twice: `point` as the table counts (from 1, as every option
// naming a point takes it) and `index` in the point list (from 0). The CSV is the machine
// form: no byte-order mark, the texts as they are.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "Command.h"
#include "JsonWriter.h"
#include "LoadedFile.h"
#include "PointFields.h"
#include "TextFormat.h"
#include "TextTable.h"

namespace vardex::cli {

namespace {

enum class Form { Text, Json, Csv };

void writeJson(const CProfile& profile, bool waves) {
    JsonWriter json(stdout);
    json.beginArray();
    const auto& points = profile.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const MeasPoint& p = points[i];
        json.beginObject(true);
        json.field("point", int(i) + 1);
        json.field("index", int(i));
        json.field("label", pointLabelText(p));
        json.field("position", p.position);
        json.field("distance", int(p.distance));
        json.field("soundTime", p.soundTime);
        json.field("amplitude", p.amplitude);
        json.field("frequency", p.frequency);
        json.field("velocity", p.velocity);
        json.field("psd", p.psd);
        json.field("waveDelay", int(p.waveDelay));
        json.field("abnormal", profile.isAbnormal(p));
        if (waves) {
            json.key("wave").beginArray(true);
            for (std::uint8_t s : p.wave)
                json.integer(s);
            json.endArray();
        }
        json.endObject();
    }
    json.endArray();
    if (!json.finish())
        stdoutError();
}

void flushChunk(std::string& out, bool last) {
    if (!last && out.size() < (1u << 16))
        return;
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
        stdoutError();
    out.clear();
    if (last && std::fflush(stdout) != 0)
        stdoutError();
}

// Text written straight into a buffer at `at`, which has room for it.
struct CsvText {
    char* at;
    void text(std::string_view t) { at = std::copy(t.begin(), t.end(), at); }
    void integer(long long v) { at = std::to_chars(at, at + 24, v).ptr; }
};

// The room a line of the CSV takes at most: the index, the label (seven GBK bytes, quoted),
// eight values and the mark; and with the waveform its samples.
constexpr std::size_t kLineRoom = 512;
constexpr std::size_t kWaveRoom = 4 * kWaveSamples;

bool needsQuotes(char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string csvCell(const std::string& text) {
    if (std::none_of(text.begin(), text.end(), needsQuotes))
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The point's label as a CSV cell. The common label ("001": ASCII, nothing to quote) goes
// from the record straight into the output; any other is converted from GBK first.
void csvLabel(CsvText& out, const MeasPoint& p) {
    std::size_t n = 0;
    bool plain = true;
    for (; n < sizeof p.label && p.label[n] != '\0'; ++n)
        plain = plain && static_cast<unsigned char>(p.label[n]) < 0x80 && !needsQuotes(p.label[n]);
    if (plain)
        out.text(std::string_view(p.label, n));
    else
        out.text(csvCell(pointLabelText(p)));
}

// One value in its CSV format: the exact and integer forms of finite values written in place,
// anything else (a value that is no number) as the catalogue writes it.
void csvValue(CsvText& out, const MeasPoint& p, PointField field, const FieldFormat& format) {
    const double value = pointFieldValue(p, field);
    if (std::isfinite(value)) {
        if (format.form == FieldForm::Exact) {
            out.at = writeExactFloat(out.at, value);
            return;
        }
        if (format.form == FieldForm::Integer) {
            out.integer(static_cast<long long>(value));
            return;
        }
    }
    std::string text;
    appendPointField(text, p, field, format);
    out.text(text);
}

// The columns after index and label, in the catalogue's CSV formats.
constexpr PointField kCsvFields[] = {
    PointField::Position,  PointField::Distance, PointField::SoundTime, PointField::Amplitude,
    PointField::Frequency, PointField::Velocity, PointField::Psd,       PointField::WaveDelay};
constexpr std::size_t kCsvFieldCount = sizeof kCsvFields / sizeof kCsvFields[0];

// The lines of points [from, to) written at `at` (which has their room); the end.
char* csvLines(char* at, const CProfile& profile, std::size_t from, std::size_t to,
               const FieldFormat* formats, bool waves) {
    CsvText out{at};
    for (std::size_t i = from; i < to; ++i) {
        const MeasPoint& p = profile.points()[i];
        out.integer(static_cast<long long>(i));
        *out.at++ = ',';
        csvLabel(out, p);
        for (std::size_t k = 0; k < kCsvFieldCount; ++k) {
            *out.at++ = ',';
            csvValue(out, p, kCsvFields[k], formats[k]);
        }
        out.text(profile.isAbnormal(p) ? ",1" : ",0");
        if (waves)
            for (std::uint8_t sample : p.wave) {
                *out.at++ = ',';
                out.integer(sample);
            }
        *out.at++ = '\n';
    }
    return out.at;
}

void writeCsv(const CProfile& profile, bool waves) {
    // The machine form: the stored values exactly, written straight into the output buffers
    // (no string per value or label). The points go in blocks to a few threads, each block's
    // lines handed to stdout in order as soon as its turn comes; formatting the values is
    // most of the work, and so the largest file's CSV stays within a few times the time it
    // takes to read the file.
    std::string head = "index,label,position,distance,soundTime,amplitude,frequency,velocity,"
                       "psd,waveDelay,abnormal";
    if (waves)
        for (int k = 0; k < kWaveSamples; ++k)
            head += strprintf(",wave%d", k);
    head += "\n";
    if (std::fwrite(head.data(), 1, head.size(), stdout) != head.size())
        stdoutError();

    FieldFormat formats[kCsvFieldCount];
    for (std::size_t k = 0; k < kCsvFieldCount; ++k)
        formats[k] = pointFieldFormat(kCsvFields[k], PointOutput::CliCsv);
    constexpr std::size_t kBlockPoints = 512;
    const std::size_t count = profile.points().size();
    const std::size_t blocks = (count + kBlockPoints - 1) / kBlockPoints;
    const std::size_t blockRoom = kBlockPoints * (kLineRoom + (waves ? kWaveRoom : 0));

    std::mutex lock;
    std::condition_variable turnTaken;
    std::size_t turn = 0; // the block whose lines go out next
    std::atomic<std::size_t> nextBlock{0};
    int writeError = 0; // errno of the first write that failed
    auto work = [&] {
        const std::unique_ptr<char[]> buffer(new char[blockRoom]);
        for (std::size_t b; (b = nextBlock++) < blocks;) {
            const char* end = csvLines(buffer.get(), profile, b * kBlockPoints,
                                       std::min(count, (b + 1) * kBlockPoints), formats, waves);
            const std::size_t n = std::size_t(end - buffer.get());
            std::unique_lock<std::mutex> hold(lock);
            turnTaken.wait(hold, [&] { return turn == b; });
            if (!writeError && std::fwrite(buffer.get(), 1, n, stdout) != n)
                writeError = errno ? errno : EIO;
            ++turn;
            turnTaken.notify_all();
        }
    };
    // Helpers only where there are blocks enough to share; one that cannot be started
    // leaves its blocks to the others.
    std::vector<std::thread> helpers;
    const std::size_t wanted =
        blocks >= 8
            ? std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1)
            : 0;
    try {
        while (helpers.size() < wanted)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (writeError) {
        errno = writeError;
        stdoutError();
    }
    if (std::fflush(stdout) != 0)
        stdoutError();
}

// The section data table's columns and formats, with the abnormal mark of its red cells.
void writeText(const CProfile& profile) {
    TextTable table({"测点数", "测点序号", "位置(m)", "测距mm", "声时(μs)", "幅值(dB)",
                     "声速(km/s)", "频率KHz", "PSD", "判定"},
                    0);
    const auto& points = profile.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const MeasPoint& p = points[i];
        auto value = [&](PointField field) {
            return formatPointField(p, field, PointOutput::CliText);
        };
        table.addRow({strprintf("%zu", i + 1), value(PointField::Label),
                      value(PointField::Position), value(PointField::Distance),
                      value(PointField::SoundTime), value(PointField::Amplitude),
                      value(PointField::Velocity), value(PointField::Frequency),
                      value(PointField::Psd), profile.isAbnormal(p) ? "异常" : ""});
    }
    std::string out = table.render();
    flushChunk(out, true);
}

} // namespace

int runPoints(Args& args) {
    std::optional<std::string> path;
    Form form = Form::Text;
    bool waves = false;
    auto setForm = [&](Form f) {
        if (form != Form::Text && form != f)
            usageError("--json 和 --csv 只能选一个");
        form = f;
    };
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--json")
            setForm(Form::Json);
        else if (opt == "--csv")
            setForm(Form::Csv);
        else if (opt == "--waves")
            waves = true;
    }
    if (!path)
        usageError("缺少文件");
    if (waves && form == Form::Text)
        usageError("--waves 需要和 --json 或 --csv 一起使用");

    LoadedFile file = loadFile(*path);
    switch (form) {
    case Form::Json:
        writeJson(file.profile(), waves);
        break;
    case Form::Csv:
        writeCsv(file.profile(), waves);
        break;
    case Form::Text:
        writeText(file.profile());
        break;
    }
    return kExitOk;
}

const Command& pointsCommand() {
    static const Command command{
        "points",
        "FILE [--json|--csv] [--waves]",
        "每个测点一行（--waves 带 512 个波形采样）",
        {
            {"--json", nullptr, "以 JSON 输出，每个测点一个对象（point 从 1 起，index 从 0 起）"},
            {"--csv", nullptr, "以 CSV 输出（UTF-8，无 BOM，首行是字段名，index 从 0 起）"},
            {"--waves", nullptr,
             "带上每个测点的 512 个波形采样（0…255），需和 --json 或 --csv 一起用"},
        },
        {"默认输出测点表的文本：测点数、测点序号、位置(m)、测距mm、声时(μs)、幅值(dB)、声速(km/s)、"
         "频率KHz、PSD、判定。"},
        {"vardex-cli points examples/demo-grid.CS",
         "vardex-cli points examples/demo-pile.CS --json --waves"},
        runPoints,
    };
    return command;
}

} // namespace vardex::cli
