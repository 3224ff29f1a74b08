#pragma once

#include "window/form1.h"
#include "window/numeric_up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A main window whose file dialog, seed and message boxes are replaced, so a test
// drives it without any modal window.
class Harness {
public:
    Harness()
    {
        form.setFileChooser([this](QWidget*) { return chosen; });
        form.setSeedSource([this] { return seed; });
        form.setWarner([this](const QString& title, const QString& text) { warnings << title + ": " + text; });
    }

    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    // Loads the scene text through "Выбрать файл".
    void load(const QByteArray& text)
    {
        chosen = writeFile("scene.txt", text);
        button("button1")->click();
    }

    template <class T>
    T* get(const char* name)
    {
        T* w = form.findChild<T*>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    QComboBox* combo(const char* name) { return get<QComboBox>(name); }
    NumericUpDown* field(const char* name) { return get<NumericUpDown>(name); }
    QString text(const char* name) { return get<QLineEdit>(name)->text(); }
    QStringList items(const char* name)
    {
        QStringList out;
        auto* list = get<QListWidget>(name);
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    int routeSeriesCount() const
    {
        int n = 0;
        for (const Series& s : form.view().chart.series())
            n += s.name == "TLwrf13" || s.name == "TLwrfsfdvb13";
        return n;
    }

    QTemporaryDir dir;
    Form1 form;
    QString chosen;
    std::uint32_t seed = 1;
    QStringList warnings;
};

// Clear of radiation only on opposite sides of rows 1 and 3, with measurements: the
// least radioactive route turns sharply, smoother ones take dose.
inline const QByteArray kZigzagScene = "4 2 2 3 1\n0.5 0 0.5 4\n8 0 8 4\n2 1 2 6 3 2 4 2 1.5\n0 0 0 0 0\n";
// Rows 0 and 1 in (0, 1), row 2 in (5, 6): every route turns more than 30.9°.
inline const QByteArray kJoggedScene = "2 3 3 1 1\n0 0 0 1 5 2\n1 0 1 1 6 2\n0.5 1 0.3\n0 0 0\n";

// Rows 0 … 2, a corridor from x 0 to 5, one source at (2.5, 1) with radius 1.
inline const QByteArray kSmallScene = "2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1\n";
