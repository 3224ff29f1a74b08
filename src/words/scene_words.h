#pragma once

#include "scene/scene_file.h"

#include <string>

// The words both faces say for a scene file that cannot be used: why (sceneFaultText),
// and the whole line with the file's name and the place in it (sceneFileErrorText):
// «scene.txt», строка 2, столбец 6: файл кончился, а ожидалось: y точки 2 левой границы.
std::string sceneFaultText(const SceneFault& fault);
std::string sceneFileErrorText(const SceneFileError& error);
