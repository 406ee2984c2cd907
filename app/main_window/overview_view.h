// The picture of the whole song below the readouts: its envelope, the play head, the section
// shaded with a handle at each end. A click seeks; a handle dragged moves its end of the section.
// Times are ms of song time; the view maps them to its width over the song's duration.
#pragma once

#include <QWidget>
#include <vector>

namespace tarvio {

class OverviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHandleReach = 4;  // pixels on either side of a handle that grab it

    explicit OverviewView(QWidget *parent);

    // (min, max) pairs left to right; empty shows no envelope.
    void setEnvelope(std::vector<float> minMax);
    const std::vector<float> &envelope() const { return minMax_; }
    void setTimes(int32_t positionMs, int32_t durationMs);
    void setSection(int32_t start, int32_t end);

    // Song time at a pixel column and back; -1 without a duration.
    int32_t timeAt(int x) const;
    int xOf(int32_t ms) const;

signals:
    void seekRequested(int32_t ms);
    void sectionDragged(int32_t start, int32_t end);  // on release of a handle

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Grip { None, Start, End };
    Grip gripAt(int x) const;
    void dragTo(int x);
    void paintEnvelope(class QPainter &painter) const;

    std::vector<float> minMax_;
    int32_t position_ = -1, duration_ = -1;
    int32_t start_ = 0, end_ = 0;
    Grip dragging_ = Grip::None;
};

}  // namespace tarvio
