// The action waits for the window's first frame, runs once, and never
// again however often the window paints.
#include "app/first_paint.h"

#include <QTest>
#include <QWidget>

namespace {

class CountingWidget : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

}  // namespace

class FirstPaintTest : public QObject {
  Q_OBJECT

 private slots:
  void RunsOnceAfterTheFirstFrame() {
    CountingWidget window;
    int runs = 0;
    int paints_when_run = -1;
    app::RunAfterFirstPaint(window, [&] {
      ++runs;
      paints_when_run = window.paints;
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);  // nothing painted yet

    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paints_when_run >= 1);

    window.repaint();
    window.update();
    QTRY_VERIFY(window.paints > paints_when_run);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
  }
};

QTEST_MAIN(FirstPaintTest)
#include "first_paint_test.moc"
