// Saving the trace through the panel's own save dialog leaves nothing in
// the user's folders: the program writes no files but the one the operator
// chose. The test runs with HOME and XDG_CONFIG_HOME in a fresh folder of
// its own, set before Qt first asks where they are.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <memory>
#include <utility>

#include "app/encoder_panel.h"
#include "cardlib/card_calls.h"
#include "tests/app/window_fakes.h"
#include "tests/fixtures/fake_card_library.h"

class EncoderPanelSaveTest : public QObject {
  Q_OBJECT

 public:
  explicit EncoderPanelSaveTest(QString home) : home_(std::move(home)) {}

 private slots:
  void SavingLeavesNothingInTheUsersFolders() {
    fakes::FakeCardLibrary fake;
    fake.read_card = {0, "0000010001A3F2"};
    cardlib::CardLibrary library(fake.table());
    app_test::FixedClock clock{{2025, 1, 24, 9, 15, 42, 0}};
    app_test::RecordingReportBox reports;
    const std::unique_ptr<app::EncoderPanel> panel = app::AttachEncoderPanel(
        library, "/somewhere/libQuabel.so",
        [](const char*) -> void* { return nullptr; }, clock, &reports);
    std::array<char, cardlib::kCardDataBufferSize> card_data{};
    library.ReadCard(1, card_data);

    // Somewhere else than home, as the operator might choose.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString chosen = elsewhere.filePath(QStringLiteral("trace.txt"));
    bool answered = false;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
      auto* dialog =
          qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      // The operator answers once the dialog has settled with the focus in
      // its file name box, and types the path there. (selectFile() would
      // not do: the dialog leaves a name box with the focus as it is,
      // so the choice would depend on whether the focus came first.)
      auto* name_box =
          dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name_box == nullptr || QApplication::focusWidget() != name_box) {
        return;
      }
      answer.stop();
      answered = true;
      name_box->setText(chosen);
      // As the Save button does; QFileDialog hides accept().
      static_cast<QDialog*>(dialog)->accept();
    });
    answer.start();
    panel->findChild<QPushButton*>(QStringLiteral("SaveTrace"))->click();
    answer.stop();

    QVERIFY(answered);
    QVERIFY(reports.reports.empty());
    QFile saved(chosen);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), panel->TraceText() + "\n");
    QStringList left;
    QDirIterator walk(
        home_,
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) left << walk.next();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
  }

 private:
  QString home_;
};

int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  // Whatever else the user's folders hold would go under home as well.
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CACHE_HOME");
  qunsetenv("XDG_STATE_HOME");
  QApplication application(argc, argv);
  EncoderPanelSaveTest test(home.path());
  return QTest::qExec(&test, argc, argv);
}

#include "encoder_panel_save_test.moc"
