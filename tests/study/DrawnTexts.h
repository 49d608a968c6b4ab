/*
 * Records, rather than paints, the text a widget draws. The constructor renders the widget and its
 * children onto this device. Its paint engine drops pixmaps, paths and polygons, and keeps each
 * text item with its point mapped through the painter's current transform. The QImage member is
 * never drawn on: it only answers the size, depth and DPI queries, so a paint event sees the
 * metrics of a real image of the widget's size. texts() then returns what was captured, in drawing
 * order.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <memory>

// The texts a widget's paint event draws, each with the point it is drawn
// at in the widget's coordinates; nothing else is painted.
class DrawnTexts : public QPaintDevice
{
public:
    struct Text
    {
        QPointF at;
        QString text;
    };

    // The members are initialised before the body runs, so the image and engine exist when
    // render() queries metric() and paintEngine(). Only DrawChildren is passed, so the window
    // background is not drawn. The empty region means the whole widget.
    explicit DrawnTexts(QWidget &widget) : metrics(widget.size(), QImage::Format_ARGB32), engine(new Recorder)
    {
        widget.render(this, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    ~DrawnTexts() override = default;

    // Returns a copy of the recorded list; later renders would not change it.
    QList<Text> texts() const { return engine->texts; }
    QPaintEngine *paintEngine() const override { return engine.get(); }

protected:
    // The same metrics as an image of the widget's size.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return metrics.width();
        case PdmHeight: return metrics.height();
        case PdmWidthMM: return metrics.widthMM();
        case PdmHeightMM: return metrics.heightMM();
        case PdmNumColors: return metrics.colorCount();
        case PdmDepth: return metrics.depth();
        case PdmDpiX: return metrics.logicalDpiX();
        case PdmDpiY: return metrics.logicalDpiY();
        case PdmPhysicalDpiX: return metrics.physicalDpiX();
        case PdmPhysicalDpiY: return metrics.physicalDpiY();
        // A ratio of 1 keeps the painter from scaling, so recorded points stay in widget pixels.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Recorder : public QPaintEngine
    {
    public:
        Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // The painter reports state changes before drawing. Keeping the last transform lets
        // drawTextItem turn the item's point into widget coordinates. If the transform translates
        // by (10, 20), a text at (0, 12) is stored at (10, 32).
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &textItem) override
        {
            texts.append({transform.map(p), textItem.text()});
        }
        // User marks the engine as a custom one, not one of Qt's built-in types.
        Type type() const override { return QPaintEngine::User; }

        QTransform transform;
        QList<Text> texts;
    };

    QImage metrics;
    std::unique_ptr<Recorder> engine;
};
