#pragma once

#include <QString>

// A tooltip that shows text as written. Qt reads a tooltip that looks like
// markup ("a<b>c", "K&lt;3.5") as rich text; such a text is handed over
// escaped in a paragraph, any other as it is (an empty one stays no tooltip).
QString plainToolTip(const QString &text);
