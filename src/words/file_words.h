#pragma once

#include "common/file_write.h"

#include <string>

// Why a file was not written, in the words both faces say: «файл только для чтения,
// он не заменён». Nothing for no fault.
std::string writeFaultText(const WriteFault& fault);
