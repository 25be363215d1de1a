#pragma once
// The recording view's picture over a file's whole duration: for a KWX
// recording a heat map of the spike rate (a row per spike channel, a column
// per time bin, each row darker where that channel fires more), event ticks
// along the top, a blue line at each session of a merged file and orange
// marks along the bottom where continuous data has gaps; for a DDT file a
// thumbnail of each channel's trace (the lowest to the highest sample of each
// column). A KWX picture numbers its spike rows by channel in a column on
// its left. A range dragged with the mouse is offered as a time range.

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace kwx {
struct RecordingOverview;
}

namespace kwx::app {

// Paints `overview` into `area` of `painter`; the same drawing in the widget,
// the tests and the screenshots.
void paintRecordingPicture(QPainter& painter, const QRect& area, const RecordingOverview& overview);
// The part of `area` the time axis spans: all of it for a DDT file; a KWX
// picture keeps a column on the left for the channel numbers.
QRect pictureTimeAxis(const RecordingOverview& overview, const QRect& area);
// The picture alone, as an image of the given size.
QImage renderRecordingPicture(const RecordingOverview& overview, QSize size);

class RecordingPicture : public QWidget {
    Q_OBJECT

public:
    explicit RecordingPicture(QWidget* parent = nullptr);

    // Nothing to show: nullptr. The overview must outlive its showing.
    void setOverview(const RecordingOverview* overview);

    // Seconds on the recording's clock at a horizontal position of the widget.
    double secondsAt(int x) const;

signals:
    // A range dragged across a KWX picture, in seconds, start before end.
    void rangeChosen(double startSeconds, double endSeconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool draggable() const;

    const RecordingOverview* overview_ = nullptr;
    std::optional<int> dragFrom_;
    int dragTo_ = 0;
};

}  // namespace kwx::app
