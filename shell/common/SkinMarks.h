#pragma once

#include <QString>

class QWidget;

// The section markers beside the titles (the picture "title.png") and the
// program's logo take the skin colour: a marker becomes a bar of it, the
// logo's white letters stand on it, darkened where it is too light for
// them. The main window keeps the colour here whenever it applies a skin;
// windows and pages paint their marks with it when they are shown.
class SkinMarks
{
public:
    static void setSkin(const QString &skinColor);
    // Every mark in root and its children, in the kept colour; nothing while
    // no skin was kept.
    static void paint(QWidget *root);

    SkinMarks() = delete;
};
