// SPDX-License-Identifier: MIT
#include "forms/progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>

#include "forms/calendar_chart.h"
#include "forms/exam_chart.h"
#include "forms/french_text.h"
#include "forms/kana_chart.h"
#include "forms/totals_part.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"

namespace torakuni {

const char* const kNothingRecorded =
    "Aucune réponse n'est encore enregistrée.\n\nLancez un quiz avec « Lancer! » : chaque "
    "réponse s'ajoute ici. Les examens terminés (mode Examen, dans « Configuration ») "
    "dessinent la courbe de vos scores.";

namespace {

// The buddy is what makes the "&" letter of the text work: its shortcut moves the focus to that
// part.
QLabel* Heading(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setBuddy(buddy);
  return label;
}

// A part of the window: its heading (with its key), how it is made, and
// where it stands in the grid, its heading on the row above it. Tab reaches
// the parts in the order of this list.
struct PartPage {
  const char* heading;
  ChartPart* (*make)(QWidget* parent);
  int row, column, rowSpan, columnSpan;
};

ChartPart* MakeExams(QWidget* parent) {
  auto* exams = new ExamChart(parent);
  exams->SetEmptyText(QStringLiteral(
      "Aucun examen terminé : choisissez le mode Examen dans « Configuration », puis "
      "« Lancer! ». Chaque examen terminé ajoute un point."));
  return exams;
}
ChartPart* MakeCalendar(QWidget* parent) { return new CalendarChart(parent); }
ChartPart* MakeTotals(QWidget* parent) { return new TotalsPart(parent); }
ChartPart* MakeKana(QWidget* parent) { return new KanaChart(parent); }

// A chart stands one row below its heading, so the charts of the left columns fill rows 1 and 3,
// and the kana chart, spanning three rows from row 1, runs beside both. The first entry also
// receives the focus once the record is shown.
const PartPage kPages[] = {
    {"&Examens (score, %)", MakeExams, 0, 0, 1, 2},
    {"&Calendrier", MakeCalendar, 2, 0, 1, 1},
    {"&Totaux", MakeTotals, 2, 1, 1, 1},
    {"Les 104 &kanas (▲ mieux, ▼ moins bien qu'il y a deux semaines)", MakeKana, 0, 2, 3, 1},
};

// Finds a part by its class, so the window keeps one list and no pointer per part. The cast relies
// on each class having Q_OBJECT; a class absent from the list gives null.
template <typename Part>
Part* PartOf(const std::vector<ChartPart*>& parts) {
  for (ChartPart* part : parts)
    if (auto* found = qobject_cast<Part*>(part)) return found;
  return nullptr;
}

// What the reading thread hands back.
struct Outcome {
  // Left unset when the reading failed; only then does the failure text count.
  std::optional<Progress> progress;
  std::string failure;
};

}  // namespace

ProgressWindow::ProgressWindow(std::int32_t alphabet, QWidget* parent)
    : QDialog(parent), alphabet_(alphabet) {
  setObjectName(QStringLiteral("FrmProgres"));
  setWindowTitle(QStringLiteral("Progrès"));
  setSizeGripEnabled(true);
  BuildParts();
  resize(900, 600);
}

ExamChart* ProgressWindow::Exams() const { return PartOf<ExamChart>(parts_); }
KanaChart* ProgressWindow::Kana() const { return PartOf<KanaChart>(parts_); }
CalendarChart* ProgressWindow::Calendar() const { return PartOf<CalendarChart>(parts_); }
TotalsPart* ProgressWindow::Totals() const { return PartOf<TotalsPart>(parts_); }

void ProgressWindow::BuildParts() {
  auto* outer = new QVBoxLayout(this);
  stack_ = new QStackedWidget(this);
  message_ = new QLabel(ReadingTheRecord(), this);
  message_->setObjectName(QStringLiteral("ProgressMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  // Reached by Tab and read by a screen reader, but no caret: nothing to edit.
  message_->setTextInteractionFlags(Qt::NoTextInteraction);
  message_->setFocusPolicy(Qt::StrongFocus);
  // First in the stack, so at index 0 and visible until a result arrives.
  stack_->addWidget(message_);

  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  for (const PartPage& part : kPages) {
    // Made before its heading, which needs it as buddy.
    ChartPart* chart = part.make(page);
    grid->addWidget(Heading(QString::fromUtf8(part.heading), chart, page), part.row, part.column,
                    1, part.columnSpan);
    grid->addWidget(chart, part.row + 1, part.column, part.rowSpan, part.columnSpan);
    // Each call links only two widgets, so the chain is built pair by pair; the close button is
    // linked to the last part after the loop.
    if (!parts_.empty()) setTabOrder(parts_.back(), chart);
    parts_.push_back(chart);
  }
  // Only the rows holding charts stretch, 3 to 2; the heading rows 0 and 2 keep their own height.
  grid->setRowStretch(1, 3);
  grid->setRowStretch(3, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 3);
  // Must stay the second page: ShowProgress selects it by index 1.
  stack_->addWidget(page);
  outer->addWidget(stack_, 1);

  close_ = new QPushButton(QStringLiteral("&Fermer"), this);
  close_->setObjectName(QStringLiteral("BtnFermer"));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  outer->addLayout(buttons);
  setTabOrder(parts_.back(), close_);
}

void ProgressWindow::ShowProgress(const Progress& progress) {
  // Set before the signal on every path, failure included, so a slot of ProgressShown already
  // finds the window loaded.
  loaded_ = true;
  if (progress.Empty()) {
    message_->setText(QString::fromUtf8(kNothingRecorded));
    stack_->setCurrentWidget(message_);
    message_->setFocus();
    emit ProgressShown();
    return;
  }
  const ProgressView view{progress, alphabet_};
  for (ChartPart* part : parts_) part->Show(view);
  stack_->setCurrentIndex(1);
  parts_.front()->setFocus();
  emit ProgressShown();
}

void ProgressWindow::ShowFailure(const QString& message) {
  loaded_ = true;
  message_->setText(message);
  stack_->setCurrentWidget(message_);
  emit ProgressShown();
}

// Returns at once; the result comes back through the event loop of the window's thread, which ends
// in ShowProgress or ShowFailure.
void ProgressWindow::Load(std::future<ProgressRecord> reading, std::int64_t nowUtc) {
  // Shared by the thread and the handler, so it outlives whichever goes first. No lock is needed:
  // the thread writes it before finishing, and the handler reads it only afterwards.
  auto outcome = std::make_shared<Outcome>();
  // The file may be held by another program or be slow: waited for elsewhere.
  QThread* reader = QThread::create([outcome, reading = std::move(reading), nowUtc]() mutable {
    // An exception stored in the future is thrown again by get(). It must be caught here, since
    // one leaving the thread's function would end the program.
    try {
      outcome->progress = ComputeProgress(reading.get(), nowUtc);
    } catch (const RecordError& error) {
      outcome->failure = error.Text();
    } catch (const std::exception&) {
      outcome->failure = RecordFaultText(RecordFault::kOther);
    }
  });
  // With the window as context, the handler runs in the window's thread, where widgets may be
  // touched, and is dropped if the window is destroyed first.
  connect(reader, &QThread::finished, this, [this, outcome] {
    if (outcome->progress) {
      ShowProgress(*outcome->progress);
    } else {
      ShowFailure(QStringLiteral("L'historique des réponses n'a pas pu être lu : ") +
                  QString::fromStdString(outcome->failure) +
                  QStringLiteral(". Réessayez plus tard."));
    }
  });
  // The thread object has no parent, so closing the window early does not destroy it while it
  // runs; it is deleted once finished.
  connect(reader, &QThread::finished, reader, &QObject::deleteLater);
  reader->start();
}

void ShowProgressWindow(QWidget* parent, const AnswerRecorder& record, std::int32_t alphabet) {
  ProgressWindow window(alphabet, parent);
  // One instant serves both the request and the computation, so the two cannot disagree about the
  // present.
  const std::int64_t now = NowUtc();
  window.Load(record.AskProgress(now), now);
  // Runs the event loop that delivers the result, and blocks until the dialog is closed.
  window.exec();
}

}  // namespace torakuni
