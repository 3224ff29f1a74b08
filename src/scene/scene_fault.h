#pragma once

#include <cstdint>
#include <string>

// What of a scene file a fault is about.
enum class SceneField : unsigned char {
    RowIndex,      // N, the last row's number
    LeftCount,     // TL
    RightCount,    // TR
    SourceCount,   // M
    MeasuresFlag,  // FF
    MeasureCount,  // N + 1 measurements
    LeftX,         // of point index of the left boundary
    LeftY,
    RightX,
    RightY,
    SourceX,  // of source index
    SourceY,
    SourceRadius,
    Measure,  // in row index
    None,     // the file as a whole
};

// Why a scene file cannot be used, as a code with its values; the faces say it in words.
struct SceneFault {
    enum class Code : unsigned char {
        EndOfFile,              // the file ended where field was expected
        NotInteger,             // token is a number, not an integer
        NotNumber,              // token is no number
        IntegerTooLarge,        // token overflows an int
        BeyondDoubles,          // token is beyond the largest double
        NegativeCount,          // count below 0
        CountBeyondFile,        // count values cannot fit in what is left of the file
        NoBoundaryPoints,       // a boundary count of 0
        CountTooLarge,          // count above limit
        CannotOpen,             // error: the system's error number, 0 when unknown
        TooLarge,               // the file's size (0: it grew past the limit as it was read) above limit bytes
        Folder,                 // a folder, not a scene file
        NotRegularFile,         // a device, a pipe, a socket
        CannotRead,             // error: the system's error number, 0 when none was given
        SourceOneBeyondFields,  // source 1's field rounds past the largest double in 15 digits; value
    };
    Code code = Code::NotNumber;
    SceneField field = SceneField::None;
    long long index = 0;  // the point or source (from 1) or the row (from 0) field is of
    std::string token;    // the text found, as it is shown: escaped and cut short
    long long count = 0;  // the count refused
    std::uintmax_t limit = 0;
    std::uintmax_t size = 0;
    int error = 0;
    double value = 0.0;
};
