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
#include <string>

#include "forms/progress_charts.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"

namespace torakuni {

const char* const kNothingRecorded =
    "Aucune réponse n'est encore enregistrée.\n\nLancez un quiz avec « Lancer! » : chaque "
    "réponse s'ajoute ici. Les examens terminés (mode Examen, dans « Configuration ») "
    "dessinent la courbe de vos scores.";

namespace {

QLabel* Heading(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setBuddy(buddy);
  return label;
}

// What the reading thread hands back.
struct Outcome {
  std::optional<Progress> progress;
  std::string failure;
};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmProgres"));
  setWindowTitle(QStringLiteral("Progrès"));
  setSizeGripEnabled(true);
  BuildParts();
  resize(900, 600);
}

void ProgressWindow::BuildParts() {
  auto* outer = new QVBoxLayout(this);
  stack_ = new QStackedWidget(this);
  message_ = new QLabel(QStringLiteral("Lecture de l'historique…"), this);
  message_->setObjectName(QStringLiteral("ProgressMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
  message_->setFocusPolicy(Qt::StrongFocus);
  stack_->addWidget(message_);

  auto* parts = new QWidget(this);
  auto* grid = new QGridLayout(parts);
  grid->setContentsMargins(0, 0, 0, 0);
  exams_ = new ExamChart(parts);
  exams_->SetEmptyText(QStringLiteral(
      "Aucun examen terminé : choisissez le mode Examen dans « Configuration », puis "
      "« Lancer! ». Chaque examen terminé ajoute un point."));
  kana_ = new KanaChart(parts);
  calendar_ = new CalendarChart(parts);
  totals_ = new TotalsPart(parts);
  grid->addWidget(Heading(QStringLiteral("&Examens (score, %)"), exams_, parts), 0, 0, 1, 2);
  grid->addWidget(exams_, 1, 0, 1, 2);
  grid->addWidget(
      Heading(QStringLiteral("Les 104 &kanas (▲ mieux, ▼ moins bien qu'il y a deux semaines)"),
              kana_, parts),
      0, 2);
  grid->addWidget(kana_, 1, 2, 3, 1);
  grid->addWidget(Heading(QStringLiteral("&Calendrier"), calendar_, parts), 2, 0);
  grid->addWidget(calendar_, 3, 0);
  grid->addWidget(Heading(QStringLiteral("&Totaux"), totals_, parts), 2, 1);
  grid->addWidget(totals_, 3, 1);
  grid->setRowStretch(1, 3);
  grid->setRowStretch(3, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 3);
  stack_->addWidget(parts);
  outer->addWidget(stack_, 1);

  close_ = new QPushButton(QStringLiteral("&Fermer"), this);
  close_->setObjectName(QStringLiteral("BtnFermer"));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  outer->addLayout(buttons);
  // Tab goes through the four parts in reading order, then the button.
  setTabOrder(exams_, calendar_);
  setTabOrder(calendar_, totals_);
  setTabOrder(totals_, kana_);
  setTabOrder(kana_, close_);
}

void ProgressWindow::ShowProgress(const Progress& progress) {
  loaded_ = true;
  if (progress.Empty()) {
    message_->setText(QString::fromUtf8(kNothingRecorded));
    stack_->setCurrentWidget(message_);
    message_->setFocus();
    emit ProgressShown();
    return;
  }
  exams_->SetExams(progress.exams);
  kana_->SetKana(progress.kana);
  calendar_->SetDays(progress.calendar, progress.busiestDay, progress.run);
  totals_->SetTotals(progress.totals);
  stack_->setCurrentIndex(1);
  exams_->setFocus();
  emit ProgressShown();
}

void ProgressWindow::ShowFailure(const QString& message) {
  loaded_ = true;
  message_->setText(message);
  stack_->setCurrentWidget(message_);
  emit ProgressShown();
}

void ProgressWindow::Load(std::future<ProgressRecord> reading, std::int64_t nowUtc) {
  auto outcome = std::make_shared<Outcome>();
  // The file may be held by another program or be slow: waited for elsewhere.
  QThread* reader = QThread::create([outcome, reading = std::move(reading), nowUtc]() mutable {
    try {
      outcome->progress = ComputeProgress(reading.get(), nowUtc);
    } catch (const RecordError& error) {
      outcome->failure = error.Text();
    } catch (const std::exception&) {
      outcome->failure = RecordFaultText(RecordFault::kOther);
    }
  });
  connect(reader, &QThread::finished, this, [this, outcome] {
    if (outcome->progress) {
      ShowProgress(*outcome->progress);
    } else {
      ShowFailure(QStringLiteral("L'historique des réponses n'a pas pu être lu : ") +
                  QString::fromStdString(outcome->failure) +
                  QStringLiteral(". Réessayez plus tard."));
    }
  });
  connect(reader, &QThread::finished, reader, &QObject::deleteLater);
  reader->start();
}

void ShowProgressWindow(QWidget* parent, const AnswerRecorder& record) {
  ProgressWindow window(parent);
  const std::int64_t now = NowUtc();
  window.Load(record.AskProgress(now), now);
  window.exec();
}

}  // namespace torakuni
