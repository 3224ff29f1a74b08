#pragma once

#include "scene/scene.h"
#include "view/chart_painter.h"
#include "view/colour_map.h"
#include "view/scene_view.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// The scene's chart as it is exported, by the window and the CLI alike: the picture of
// a view with what the window adds to it.
struct ScenePicture {
    const SceneView* view = nullptr;  // the scene's composition, a route on show added
    const Scene* scene = nullptr;     // what a region's heat map is sampled from
    AxisRange axes;                   // the range shown
    // The range is a region of its own (a zoomed view, --view): its heat map is sampled
    // anew at the picture's pixels and its rows are drawn between their walls. Else the
    // composition's own heat map is scaled onto the picture.
    bool region = false;
    ColourMap colours = ColourMap::Green;
    bool axesAndScale = true;  // ticks, their numbers and the colour scale
    QFont font;                // for the numbers; its pixel size grows with the picture
    // Asked while the heat map is sampled and the sources are drawn: a stop throws
    // Cancelled, and no picture comes back.
    StopToken stop;
};

// The picture on a white background, at the image's size.
void paintScenePicture(QImage& image, const ScenePicture& picture);
// The same on a new image of the given size.
QImage renderScenePicture(const ScenePicture& picture, QSize size);

// The same as an SVG document: boundaries, rows, sources, circles, the route, ticks
// and numbers are elements of their own; the heat map is one embedded picture.
QByteArray svgOfScene(const ScenePicture& picture, QSize size, const QString& title);

// The pixel size of the numbers on a picture of the given size: 11 at the chart's
// design size, growing with larger pictures as its lines do.
int chartFontPixels(QSize size);
