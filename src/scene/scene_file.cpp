#include "scene/scene_file.h"

#include "text/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SceneFileError::SceneFileError(std::string file, int line, int column, SceneFault fault)
    : std::runtime_error("scene file fault " + std::to_string(static_cast<int>(fault.code)) + " at line " +
                         std::to_string(line) + ", column " + std::to_string(column))
    , m_file(std::move(file))
    , m_line(line)
    , m_column(column)
    , m_fault(std::move(fault))
{
}

namespace {

struct Token {
    std::string_view text;
    int line = 0;
    int column = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Splits the text into white-space separated tokens, keeping their positions.
// Columns count characters, not bytes, so a message points at the right place in
// an editor that shows UTF-8.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_text.size(); }

    std::optional<Token> next()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            advance();
        if (m_pos >= m_text.size())
            return std::nullopt;
        Token t;
        t.line = m_line;
        t.column = m_column;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
            advance();
        t.text = m_text.substr(start, m_pos - start);
        return t;
    }

    // An upper bound of the tokens still in the text: each one needs a character
    // and all but the last a separator after it.
    std::size_t maxTokensLeft() const { return (m_text.size() - m_pos + 1) / 2; }

    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    void advance()
    {
        const char c = m_text[m_pos++];
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') {
            ++m_column;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

// [+-]digits
bool isIntegerSyntax(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!isDigit(s[i]))
            return false;
    return true;
}

// [+-](digits[.digits*] | .digits)([eE][+-]digits)
bool isRealSyntax(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

// The decimal position of the first non-zero digit of an unsigned real (1 for 1…9,
// 0 for 0.1…0.9), enough to tell a number that is too large from one that is too
// small; the exponent saturates so a huge exponent cannot overflow.
long long magnitude(std::string_view real)
{
    const auto e = real.find_first_of("eE");
    const std::string_view mantissa = real.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view text = real.substr(e + 1);
        const bool negative = !text.empty() && text.front() == '-';
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            text.remove_prefix(1);
        for (const char c : text)
            exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    const long long position =
        first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
    return position + exponent;
}

// A token as a message shows it: escaped, and cut short when long.
std::string shown(std::string_view token)
{
    return visibleText(token, 40);
}

class Parser {
public:
    Parser(std::string_view text, const std::string& fileName, const Progress& progress)
        : m_tokens(text)
        , m_file(fileName)
        , m_progress(progress)
    {
    }

    Scene parse()
    {
        using enum SceneFault::Code;
        Scene s;
        s.N = readInt(SceneField::RowIndex);
        const Token nToken = m_last;
        if (s.N < 0)
            failAtLast({.code = NegativeCount, .field = SceneField::RowIndex, .count = s.N});
        if (s.N > kMaxRowIndex)
            failAtLast({.code = CountTooLarge,
                        .field = SceneField::RowIndex,
                        .count = s.N,
                        .limit = static_cast<std::uintmax_t>(kMaxRowIndex)});
        const int tl = readBoundaryCount(SceneField::LeftCount);
        const int tr = readBoundaryCount(SceneField::RightCount);
        const int m = readInt(SceneField::SourceCount);
        checkCount(m, SceneField::SourceCount, 3);
        checkLimit(m, kMaxSources, SceneField::SourceCount);
        s.FF = readInt(SceneField::MeasuresFlag);
        if (s.hasMeasurements())
            checkCount(s.N + 1, SceneField::MeasureCount, 1, nToken);

        // Lists grow as their values arrive: a count that the file does not live up
        // to costs no more memory than the values that are really there.
        readPoints(tl, SceneField::LeftX, s.XTL, s.YTL);
        readPoints(tr, SceneField::RightX, s.XTR, s.YTR);
        m_stage = {StageCode::SceneSources, m};
        for (int i = 0; i < m; ++i) {
            s.XR.push_back(readReal(SceneField::SourceX, i + 1));
            s.YR.push_back(readReal(SceneField::SourceY, i + 1));
            s.RR.push_back(readReal(SceneField::SourceRadius, i + 1));
            reportProgress(i + 1);
        }
        if (s.hasMeasurements()) {
            m_stage = {StageCode::SceneMeasures, s.N + 1};
            for (int r = 0; r <= s.N; ++r) {
                s.WR.push_back(readReal(SceneField::Measure, r));
                reportProgress(r + 1);
            }
        }
        s.fitRows();
        if (m_progress)
            m_progress(kProgressSteps, kProgressSteps);
        return s;
    }

private:
    [[noreturn]] void fail(int line, int column, SceneFault fault) const
    {
        throw SceneFileError(m_file, line, column, std::move(fault));
    }
    [[noreturn]] void failAtLast(SceneFault fault) const { fail(m_last.line, m_last.column, std::move(fault)); }
    // The token just read is not what field needed.
    [[noreturn]] void failOnToken(SceneFault::Code code, SceneField field, long long index) const
    {
        failAtLast({.code = code, .field = field, .index = index, .token = shown(m_last.text)});
    }

    // Now and then, how much of the text is read and which of the lists; the callback
    // may stop the read by throwing. done counts the items of the list read now.
    void reportProgress(int done)
    {
        if (!m_progress || ++m_sinceReport < kValuesPerReport)
            return;
        m_sinceReport = 0;
        m_progress.stage(m_stage.first, done, m_stage.second);
        m_progress(static_cast<int>(m_tokens.position() * kProgressSteps / std::max<std::size_t>(1, m_tokens.size())),
                   kProgressSteps);
    }
    static constexpr int kProgressSteps = 1000;
    static constexpr int kValuesPerReport = 1 << 16;

    Token take(SceneField field, long long index)
    {
        auto t = m_tokens.next();
        if (!t)
            fail(m_tokens.line(), m_tokens.column(),
                 {.code = SceneFault::Code::EndOfFile, .field = field, .index = index});
        m_last = *t;
        return *t;
    }

    int readInt(SceneField field)
    {
        using enum SceneFault::Code;
        const Token t = take(field, 0);
        if (!isIntegerSyntax(t.text))
            failOnToken(isRealSyntax(t.text) ? NotInteger : NotNumber, field, 0);
        std::string_view digits = t.text;
        if (digits.front() == '+')
            digits.remove_prefix(1);
        int value = 0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
            failOnToken(IntegerTooLarge, field, 0);
        return value;
    }

    double readReal(SceneField field, long long index)
    {
        using enum SceneFault::Code;
        const Token t = take(field, index);
        if (!isRealSyntax(t.text))
            failOnToken(NotNumber, field, index);
        std::string_view digits = t.text;
        if (digits.front() == '+')
            digits.remove_prefix(1);
        double value = 0.0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (res.ec == std::errc::result_out_of_range) {
            // Either beyond the largest double, or so close to zero that it reads as 0,
            // as a stream would read it.
            if (magnitude(digits) > 0)
                failOnToken(BeyondDoubles, field, index);
            value = t.text.front() == '-' ? -0.0 : 0.0;
        } else if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) {
            failOnToken(NotNumber, field, index);
        }
        return value;
    }

    // A count must not be negative and must fit in what is left of the file, so a
    // corrupt count is reported before anything is allocated for it.
    void checkCount(int count, SceneField field, std::size_t tokensPerItem)
    {
        checkCount(count, field, tokensPerItem, m_last);
    }
    void checkCount(int count, SceneField field, std::size_t tokensPerItem, const Token& at)
    {
        if (count < 0)
            fail(at.line, at.column, {.code = SceneFault::Code::NegativeCount, .field = field, .count = count});
        if (static_cast<std::size_t>(count) > m_tokens.maxTokensLeft() / tokensPerItem)
            fail(at.line, at.column, {.code = SceneFault::Code::CountBeyondFile, .field = field, .count = count});
    }

    // A boundary needs at least one point: the view and every row start from it.
    int readBoundaryCount(SceneField field)
    {
        const int count = readInt(field);
        checkCount(count, field, 2);
        if (count == 0)
            failAtLast({.code = SceneFault::Code::NoBoundaryPoints, .field = field});
        checkLimit(count, kMaxBoundaryPoints, field);
        return count;
    }

    // Counts past the limits would make the chart and the searches need memory and
    // time out of all proportion; such a scene is refused before anything is read.
    void checkLimit(int count, int limit, SceneField field)
    {
        if (count > limit)
            failAtLast({.code = SceneFault::Code::CountTooLarge,
                        .field = field,
                        .count = count,
                        .limit = static_cast<std::uintmax_t>(limit)});
    }

    // The points of the boundary whose x is xField (LeftX or RightX; y follows it).
    void readPoints(int count, SceneField xField, std::vector<double>& xs, std::vector<double>& ys)
    {
        const bool left = xField == SceneField::LeftX;
        const SceneField yField = left ? SceneField::LeftY : SceneField::RightY;
        m_stage = {left ? StageCode::SceneLeftPoints : StageCode::SceneRightPoints, count};
        for (int i = 0; i < count; ++i) {
            xs.push_back(readReal(xField, i + 1));
            ys.push_back(readReal(yField, i + 1));
            reportProgress(i + 1);
        }
    }

    Tokenizer m_tokens;
    const std::string& m_file;
    const Progress& m_progress;
    Token m_last;
    int m_sinceReport = 0;
    std::pair<StageCode, int> m_stage;  // the list read now and its count
};

// Editors on Windows often start a UTF-8 file with a byte-order mark; it is no token.
std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) == kMark)
        text.remove_prefix(kMark.size());
    return text;
}

}  // namespace

Scene parseScene(std::string_view text, const std::string& fileName, const Progress& progress)
{
    return Parser(withoutByteOrderMark(text), fileName, progress).parse();
}

namespace {

[[noreturn]] void failToOpen(const std::string& fileName, int err)
{
    throw SceneFileError(fileName, 0, 0, {.code = SceneFault::Code::CannotOpen, .error = err});
}

[[noreturn]] void failOnFile(const std::string& fileName, SceneFault::Code code, int err = 0)
{
    throw SceneFileError(fileName, 0, 0, {.code = code, .error = err});
}

// size is the file's size when known, 0 for one that grew past the limit while read.
[[noreturn]] void failTooLarge(const std::string& fileName, std::size_t limitBytes, std::uintmax_t size = 0)
{
    throw SceneFileError(fileName, 0, 0, {.code = SceneFault::Code::TooLarge, .limit = limitBytes, .size = size});
}

}  // namespace

#ifdef _WIN32
std::string readSceneText(const std::filesystem::path& path, const std::string& fileName, std::size_t limit)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        failOnFile(fileName, SceneFault::Code::Folder);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        failToOpen(fileName, errno);
    // Chunk by chunk, never more than the limit and one byte.
    constexpr std::size_t kChunk = 1 << 16;
    std::string content;
    while (in && content.size() <= limit) {
        const std::size_t old = content.size();
        content.resize(old + std::min(kChunk, limit + 1 - old));
        in.read(content.data() + old, static_cast<std::streamsize>(content.size() - old));
        content.resize(old + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        failOnFile(fileName, SceneFault::Code::CannotRead);
    if (content.size() > limit)
        failTooLarge(fileName, limit);
    return content;
}
#else
// The file is judged by what was opened, not by what the path named a moment
// before: a pipe swapped in between would block the read, a device never end.
std::string readSceneText(const std::filesystem::path& path, const std::string& fileName, std::size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failToOpen(fileName, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        failToOpen(fileName, errno);
    if (S_ISDIR(info.st_mode))
        failOnFile(fileName, SceneFault::Code::Folder);
    if (!S_ISREG(info.st_mode))
        failOnFile(fileName, SceneFault::Code::NotRegularFile);
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        failTooLarge(fileName, limit, static_cast<std::uintmax_t>(info.st_size));

    // Never more than the limit and one byte: a file that grows while it is read
    // is refused at the limit.
    constexpr std::size_t kChunk = 1 << 16;
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size) + kChunk);  // room for the read that finds the end
    for (;;) {
        const std::size_t want = std::min(kChunk, limit + 1 - content.size());
        const std::size_t old = content.size();
        content.resize(old + want);
        const ssize_t got = ::read(fd, content.data() + old, want);
        if (got < 0) {
            content.resize(old);
            if (errno == EINTR)
                continue;
            failOnFile(fileName, SceneFault::Code::CannotRead, errno);
        }
        content.resize(old + static_cast<std::size_t>(got));
        if (got == 0)
            break;
        if (content.size() > limit)
            failTooLarge(fileName, limit);
    }
    return content;
}
#endif

Scene readSceneFile(const std::filesystem::path& path, const std::string& fileName, const Progress& progress)
{
    const std::string content = readSceneText(path, fileName);
    return parseScene(content, fileName, progress);
}
