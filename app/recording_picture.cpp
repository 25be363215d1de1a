/*
 * Draws a recording's overview into a rectangle and lets the user drag a time range across it.
 * paintRecordingPicture() clears the area and branches by kind; the widget's paint event and
 * renderRecordingPicture() both go through it, so screen and image show the same drawing.
 * pictureTimeAxis() is shared by the KWX painting and secondsAt(), which keeps mouse positions and
 * drawn ticks on one scale. The widget only borrows the overview, and a drag lives in dragFrom_
 * and dragTo_ from press to release, where rangeChosen() reports it.
 */
#include "app/recording_picture.h"

#include "operations/recording_overview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kwx::app {
namespace {

constexpr int kEventStrip = 12;  // event ticks along the top
constexpr int kGapStrip = 8;     // continuous-data gaps along the bottom
constexpr int kCellWidth = 4;    // pixels of one cell of the heat map
constexpr int kLabelColumn = 28;  // the spike rows' channel numbers, left of the time axis
constexpr int kLabelPixels = 10;  // their font's height
const QColor kBackground(255, 255, 255);
const QColor kEventColor(40, 40, 40);
const QColor kSessionColor(30, 80, 220);
const QColor kGapColor(240, 140, 0);
const QColor kTraceColor(20, 60, 140);
const QColor kLabelColor(60, 60, 60);

// White for no spikes, towards dark red for the bin where the channel fires most.
QColor heat(double share) {
    // The square root lifts low rates so that they stay visible: a quarter of the maximum gives v
    // = 0.5, hence red 0.7 and green and blue 0.5. At the full share red stops at 0.4, which makes
    // the dark red.
    const double v = std::sqrt(std::clamp(share, 0.0, 1.0));
    return QColor::fromRgbF(static_cast<float>(1.0 - 0.6 * v), static_cast<float>(1.0 - v),
                            static_cast<float>(1.0 - v));
}

// Left edge of a tick value, and of the bin after it, on the picture's x axis.
double xOf(const RecordingOverview& o, const QRect& area, double ticks) {
    const double span = static_cast<double>(o.binCount) * static_cast<double>(o.ticksPerBin);
    // Without bins there is no scale to divide by, so everything falls on the left edge.
    if (span <= 0) return area.left();
    // With origin 1000 and 10 bins of 100 ticks, tick 1500 lies halfway, 100 pixels into an area
    // 200 wide. Values outside the bins are not clamped and land outside the area.
    return area.left() + (ticks - static_cast<double>(o.origin)) / span * area.width();
}

// The blocks under each pixel column of the picture, each bin counted by the
// share of it the column covers: a picture narrower or wider than the bins
// shows an even rate as an even shade, not every other column lighter.
std::vector<double> perColumn(const ChannelBins& row, int binCount, int width) {
    std::vector<double> columns(static_cast<size_t>(std::max(0, width)), 0.0);
    // Ten bins on four columns make 2.5 bins per column: column 0 takes bins 0 and 1 and half of
    // bin 2, column 1 the other half and bins 3 and 4. The row must hold at least binCount counts.
    const double binsPerColumn = static_cast<double>(binCount) / std::max(1, width);
    for (int x = 0; x < width; ++x) {
        const double from = x * binsPerColumn;
        const double to = from + binsPerColumn;
        double sum = 0.0;
        for (auto b = static_cast<int>(from); b < binCount && b < to; ++b) {
            // The overlap of bin [b, b+1) with the column, 1 for a bin wholly inside. In a picture
            // wider than the bins it is less than 1, and one bin is spread over several columns.
            const double covered = std::min<double>(b + 1, to) - std::max<double>(b, from);
            sum += covered * row.counts[static_cast<size_t>(b)];
        }
        columns[static_cast<size_t>(x)] = sum;
    }
    return columns;
}

void paintSpikeRows(QPainter& p, const QRect& rows, const RecordingOverview& o) {
    const auto count = static_cast<int>(o.spikeRows.size());
    if (count == 0 || o.binCount == 0) return;
    // Cells a few pixels wide: a rate, not single spikes a pixel apart.
    const int cells = std::max(1, rows.width() / kCellWidth);
    for (int r = 0; r < count; ++r) {
        const std::vector<double> columns =
            perColumn(o.spikeRows[static_cast<size_t>(r)], o.binCount, cells);
        // There is at least one cell, so the maximum exists. It is taken per row: shades compare a
        // channel with itself, not with its neighbours.
        const double most = *std::max_element(columns.begin(), columns.end());
        // A channel without spikes keeps the background, and the division by `most` below never
        // meets zero.
        if (most <= 0) continue;
        // Edges are computed from the row index rather than by adding up a rounded height, so one
        // row's bottom is the next one's top. Three rows in 100 pixels start at 0, 33 and 66 and
        // the last ends at 100, without seams.
        const int top = rows.top() + rows.height() * r / count;
        const int bottom = rows.top() + rows.height() * (r + 1) / count;
        for (int x = 0; x < cells; ++x) {
            const double n = columns[static_cast<size_t>(x)];
            if (n <= 0) continue;
            const int left = rows.left() + x * rows.width() / cells;
            const int right = rows.left() + (x + 1) * rows.width() / cells;
            p.fillRect(QRect(left, top, right - left, bottom - top), heat(n / most));
        }
    }
}

// The event rows share one strip and are drawn over each other, so a tick tells that some event
// falls in that pixel column, not which channel it came from or how many there were.
void paintEventTicks(QPainter& p, const QRect& strip, const RecordingOverview& o) {
    p.setPen(kEventColor);
    const int width = strip.width();
    for (const ChannelBins& row : o.eventRows) {
        const std::vector<double> columns = perColumn(row, o.binCount, width);
        for (int x = 0; x < width; ++x) {
            if (columns[static_cast<size_t>(x)] <= 0) continue;
            p.drawLine(strip.left() + x, strip.top() + 2, strip.left() + x, strip.bottom() - 2);
        }
    }
}

void paintGaps(QPainter& p, const QRect& strip, const RecordingOverview& o) {
    for (const ContinuousGap& gap : o.gaps) {
        // The left edge is cut to a whole pixel and the right edge rounded up, and a QRect made
        // from two corners includes both. A gap from 10.2 to 10.4 thus fills pixels 10 and 11
        // instead of vanishing.
        const int left = static_cast<int>(xOf(o, strip, static_cast<double>(gap.from)));
        const int right = static_cast<int>(std::ceil(xOf(o, strip, static_cast<double>(gap.to))));
        p.fillRect(QRect(QPoint(left, strip.top()), QPoint(std::max(left, right), strip.bottom())),
                   kGapColor);
    }
}

void paintSessions(QPainter& p, const QRect& area, const RecordingOverview& o) {
    // Session starts are drawn only when the survey ended with Found; for any other end the
    // picture has no session lines.
    if (o.sessions.end != SurveyEnd::Found) return;
    p.setPen(QPen(kSessionColor, 2));
    for (const MergeSession& s : o.sessions.sessions) {
        const int x = static_cast<int>(xOf(o, area, static_cast<double>(s.start)));
        p.drawLine(x, area.top(), x, area.bottom());
    }
}

// Each spike row's channel number beside it; where rows are thinner than the
// numbers, every few rows, so that numbers never overlap.
void paintChannelLabels(QPainter& p, const QRect& column, const QRect& rows,
                        const RecordingOverview& o) {
    const auto count = static_cast<int>(o.spikeRows.size());
    if (count == 0) return;
    QFont font = p.font();
    font.setPixelSize(kLabelPixels);
    p.setFont(font);
    p.setPen(kLabelColor);
    // Twelve pixels are reckoned per number. With 64 rows in 300 pixels, 768 / 300 gives 2, plus 1
    // makes every third row, about 14 pixels apart; 16 rows in 400 pixels give a step of 1.
    const int step = std::max(1, (kLabelPixels + 2) * count / std::max(1, rows.height()) + 1);
    for (int r = 0; r < count; r += step) {
        const int top = rows.top() + rows.height() * r / count;
        const int bottom = rows.top() + rows.height() * (r + 1) / count;
        const int middle = (top + bottom) / 2;
        // The box is centred on the row and taller than the font, so a number in a thin row is not
        // squeezed; four pixels stay free before the heat map.
        const QRect label(column.left(), middle - kLabelPixels, column.width() - 4,
                          2 * kLabelPixels);
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(o.spikeRows[static_cast<size_t>(r)].channel));
    }
}

void paintKwx(QPainter& p, const QRect& whole, const RecordingOverview& o) {
    const QRect area = pictureTimeAxis(o, whole);
    const QRect events(area.left(), area.top(), area.width(), kEventStrip);
    // QRect::bottom() is the last pixel inside, hence the + 1. In a picture 100 pixels high the
    // events take 0 to 11, the spike rows 12 to 91 and the gaps 92 to 99.
    const QRect gaps(area.left(), area.bottom() - kGapStrip + 1, area.width(), kGapStrip);
    const QRect rows(QPoint(area.left(), events.bottom() + 1),
                     QPoint(area.right(), gaps.top() - 1));
    paintSpikeRows(p, rows, o);
    paintChannelLabels(p, QRect(whole.left(), rows.top(), kLabelColumn, rows.height()), rows, o);
    paintEventTicks(p, events, o);
    paintGaps(p, gaps, o);
    // Sessions come last because their lines run the full height and must lie over the heat map
    // and both strips.
    paintSessions(p, area, o);
}

// Each channel's row: per pixel column the lowest to the highest sample of
// the thumbnail columns under it, scaled to the channel's own extremes.
void paintDdt(QPainter& p, const QRect& area, const RecordingOverview& o) {
    const auto count = static_cast<int>(o.traces.size());
    if (count == 0 || o.columnCount == 0) return;
    p.setPen(kTraceColor);
    for (int c = 0; c < count; ++c) {
        const auto& columns = o.traces[static_cast<size_t>(c)];
        // Starting from the reversed extremes lets the first sample replace both values.
        int low = INT16_MAX, high = INT16_MIN;
        for (const TraceColumn& column : columns) {
            low = std::min<int>(low, column.low);
            high = std::max<int>(high, column.high);
        }
        // The margins keep neighbouring traces apart: two channels in 100 pixels get 1 to 48 and
        // 51 to 98.
        const int top = area.top() + area.height() * c / count + 1;
        const int bottom = area.top() + area.height() * (c + 1) / count - 2;
        // The lowest sample lands on `bottom` and the highest on `top`. A flat trace has no range
        // to divide by; scale 0 puts it on the bottom line.
        const double scale = high > low ? static_cast<double>(bottom - top) / (high - low) : 0.0;
        auto yOf = [&](int v) { return bottom - static_cast<int>(std::lround((v - low) * scale)); };
        for (int x = 0; x < area.width(); ++x) {
            const int from = x * o.columnCount / area.width();
            // At least one thumbnail column per pixel, even when the picture is wider. With 200
            // columns on 100 pixels, x = 3 covers columns 6 and 7; with 100 columns on 200 pixels
            // it covers just column 1.
            const int to = std::max(from + 1, (x + 1) * o.columnCount / area.width());
            int lo = INT16_MAX, hi = INT16_MIN;
            for (int k = from; k < to && k < o.columnCount; ++k) {
                lo = std::min<int>(lo, columns[static_cast<size_t>(k)].low);
                hi = std::max<int>(hi, columns[static_cast<size_t>(k)].high);
            }
            // Still reversed, so the columns under this pixel gave no usable range and nothing is
            // drawn.
            if (lo > hi) continue;
            p.drawLine(area.left() + x, yOf(hi), area.left() + x, yOf(lo));
        }
    }
}

}  // namespace

QRect pictureTimeAxis(const RecordingOverview& overview, const QRect& area) {
    if (overview.kind == RecordingOverview::Kind::Ddt) return area;
    // In a very narrow picture the label column may take at most half: 40 pixels leave 20 for the
    // time axis.
    return area.adjusted(std::min(kLabelColumn, area.width() / 2), 0, 0, 0);
}

void paintRecordingPicture(QPainter& painter, const QRect& area,
                           const RecordingOverview& overview) {
    // Must come first: it wipes the previous drawing, and renderRecordingPicture() relies on it to
    // fill an image whose pixels start out uninitialized.
    painter.fillRect(area, kBackground);
    if (overview.kind == RecordingOverview::Kind::Ddt) {
        paintDdt(painter, area, overview);
    } else {
        paintKwx(painter, area, overview);
    }
}

QImage renderRecordingPicture(const RecordingOverview& overview, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintRecordingPicture(painter, image.rect(), overview);
    return image;
}

RecordingPicture::RecordingPicture(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
}

// Stores the pointer without taking ownership. A drag in progress is dropped, since its pixels
// referred to the previous picture. Call it again after the overview's contents change, as this is
// what asks for the repaint.
void RecordingPicture::setOverview(const RecordingOverview* overview) {
    overview_ = overview;
    dragFrom_.reset();
    update();
}

double RecordingPicture::secondsAt(int x) const {
    if (!overview_) return 0.0;
    const QRect axis = pictureTimeAxis(*overview_, rect());
    if (axis.width() <= 0) return 0.0;
    // Positions left of the axis, such as the channel numbers, count as the start and those beyond
    // it as the end. With an axis from 28, 400 wide, x = 228 is share 0.5, which is 60 s in a
    // recording from 10 s to 110 s.
    const double share =
        std::clamp(static_cast<double>(x - axis.left()) / axis.width(), 0.0, 1.0);
    return overview_->startSeconds() +
           share * (overview_->endSeconds() - overview_->startSeconds());
}

// A range needs a KWX file with bins to point at and a positive tick rate; otherwise a press
// starts no drag, and move and release then do nothing.
bool RecordingPicture::draggable() const {
    return overview_ && overview_->kind == RecordingOverview::Kind::Kwx &&
           overview_->binCount > 0 && overview_->recording.header.TickRate > 0;
}

void RecordingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!overview_) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    paintRecordingPicture(painter, rect(), *overview_);
    // The band is drawn translucently over the finished picture. Its ends are sorted because the
    // user may drag leftwards, and the + 1 includes the pixel under the mouse.
    if (dragFrom_) {
        const int left = std::min(*dragFrom_, dragTo_);
        const int right = std::max(*dragFrom_, dragTo_);
        painter.fillRect(QRect(left, 0, right - left + 1, height()), QColor(0, 120, 215, 60));
    }
}

void RecordingPicture::mousePressEvent(QMouseEvent* event) {
    if (!draggable() || event->button() != Qt::LeftButton) return;
    dragFrom_ = event->position().toPoint().x();
    dragTo_ = *dragFrom_;
    update();
}

void RecordingPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    dragTo_ = event->position().toPoint().x();
    update();
}

void RecordingPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragFrom_ || event->button() != Qt::LeftButton) return;
    dragTo_ = event->position().toPoint().x();
    const int from = std::min(*dragFrom_, dragTo_);
    const int to = std::max(*dragFrom_, dragTo_);
    // The drag ends before the signal goes out, because a receiver may open a modal dialog; the
    // band would otherwise stay on the picture and later mouse moves would go on stretching it.
    dragFrom_.reset();
    update();
    if (to - from < 3) return;  // a click, not a range
    emit rangeChosen(secondsAt(from), secondsAt(to));
}

}  // namespace kwx::app
