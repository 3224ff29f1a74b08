/*
 * Turns a failed file write into a Russian phrase for the user, adding the system's own reason
 * where the fault carries an error number.
 */
#include "words/file_words.h"

#include <cstring>

namespace {

// The text from strerror is copied into the result at once, since a later call may overwrite its
// buffer.
std::string withReason(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

std::string writeFaultText(const WriteFault& fault)
{
    using enum WriteFault::Code;
    switch (fault.code) {
    case None: return {};
    case LinkToNothing: return "ссылка никуда не ведёт, файл не записан";
    case CannotInspect: return withReason("не удалось прочитать сведения о файле", fault.error);
    case NotRegularFile: return "это не обычный файл, он не заменён";
    case ReadOnly: return "файл только для чтения, он не заменён";
    case OtherHardLinks: return "у файла есть другие жёсткие ссылки, он не заменён";
    case CannotCreate: return withReason("не удалось создать файл", fault.error);
    case CannotWrite: return withReason("не удалось записать файл", fault.error);
    case CannotReplace: return withReason("не удалось заменить файл", fault.error);
    case NotEncoded: return "не удалось закодировать PNG";
    }
    // Reached only by a code that has no case above.
    return "файл не записан";
}
