// SPDX-License-Identifier: MIT
#include "forms/writing.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <random>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "core/quiz_settings.h"
#include "forms/record_door.h"
#include "forms/speech.h"
#include "handwriting/kana_recognizer.h"
#include "platform/fixed_window.h"
#include "platform/fonts.h"

namespace torakuni {
namespace {

// Side of the square canvas in widget units. With two boxes each is 160 wide and 160 high, so a
// pair fills the width and half the height.
constexpr int kCanvasSide = 320;
constexpr int kPictureSide = 220;
const QString kStrokeOrderFamily = QStringLiteral("KanjiStrokeOrders");

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The expected kana in the stroke order face, numbers and all; or, without
// the face, in the program's Japanese face.
QImage DrawStrokeOrder(const QString& kana, const QString& family, qreal ratio) {
  // The bitmap holds physical pixels while the drawing below uses logical ones: at a ratio of 2 it
  // is 440 pixels wide, yet the text is still laid out in a 220 square. It is a QImage and not a
  // QPixmap because this runs on the painter's thread, and pixmaps belong to the GUI thread.
  QImage image(QSize(kPictureSide, kPictureSide) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(family.isEmpty() ? InstalledFamily(QStringLiteral("MS Gothic")) : family);
  // Two kana share the width; the small one stays small as the face draws it.
  font.setPixelSize(kana.size() > 1 ? kPictureSide / 2 : kPictureSide * 9 / 10);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, kPictureSide, kPictureSide), Qt::AlignCenter, kana);
  return image;
}

// A stroke as a smooth curve through the midpoints of its segments.
QPainterPath SmoothPath(const InkStroke& stroke) {
  // The curve passes through the midpoints, and the recorded points only pull it. For (0,0),
  // (10,0), (10,10) the loop runs once: control (10,0), end (10,5), then a straight line to
  // (10,10). A stroke of two points skips the loop and is a plain line.
  QPainterPath path;
  if (stroke.empty()) return path;
  path.moveTo(stroke.front().x, stroke.front().y);
  // A click without movement has one point. The 0.1 segment gives the round-capped pen something
  // to draw, so the click shows as a dot.
  if (stroke.size() == 1) {
    path.lineTo(stroke.front().x + 0.1, stroke.front().y);
    return path;
  }
  for (std::size_t i = 1; i + 1 < stroke.size(); ++i) {
    const QPointF control(stroke[i].x, stroke[i].y);
    const QPointF middle((stroke[i].x + stroke[i + 1].x) / 2, (stroke[i].y + stroke[i + 1].y) / 2);
    path.quadTo(control, middle);
  }
  path.lineTo(stroke.back().x, stroke.back().y);
  return path;
}

}  // namespace

// The font list is searched once and the result kept for the whole run, so a face installed
// meanwhile is seen only after a restart. An empty result makes DrawStrokeOrder fall back to the
// Japanese face and ShowMarking add its installation hint.
QString StrokeOrderFamily() {
  static const bool installed = QFontDatabase::families().contains(kStrokeOrderFamily);
  return installed ? kStrokeOrderFamily : QString();
}

InkCanvas::InkCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InkCanvas"));
  setFixedSize(kCanvasSide, kCanvasSide);
  // Qt no longer clears the background before painting, so paintEvent must cover the whole widget
  // itself; its first fillRect does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setAccessibleName(QStringLiteral("Zone d'écriture"));
}

void InkCanvas::SetBoxes(int boxes) {
  // paintEvent divides the width by this value, so it must never be 0; an empty list of kana to
  // write still gives one box.
  boxes_ = std::clamp(boxes, 1, 2);
  update();
}

void InkCanvas::TakeBackLastStroke() {
  // Mid-stroke, this removes the stroke being drawn. Ending the stroke on the next lines matters:
  // otherwise later mouse moves would add points to the stroke before it.
  if (drawing_.empty() || locked_) return;
  drawing_.pop_back();
  drawing_stroke_ = false;
  update();
  emit DrawingChanged();
}

void InkCanvas::Clear() {
  // A locked drawing is being read or has been marked, and ShowMarking reads it again from the
  // canvas, so it must survive. To really empty the canvas, unlock it first, as Ask does.
  if (locked_ && !drawing_.empty()) return;
  drawing_.clear();
  drawing_stroke_ = false;
  update();
  emit DrawingChanged();
}

void InkCanvas::SetLocked(bool locked) {
  locked_ = locked;
  // Locking while the button is down ends the stroke, so the remaining moves and the release are
  // ignored.
  drawing_stroke_ = false;
  if (locked) Clear();  // only clears when there is nothing to keep
}

void InkCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The guide grid: each box framed, with its faint dashed centre lines.
  const qreal boxWidth = static_cast<qreal>(width()) / boxes_;
  QPen guide(QColor(200, 200, 210), 1, Qt::DashLine);
  QPen frame(QColor(150, 150, 165), 1);
  for (int box = 0; box < boxes_; ++box) {
    // Two boxes sit side by side, centred vertically: on a 320 canvas they start at y = 80 and are
    // 160 high. A single box takes the whole canvas.
    const QRectF place(box * boxWidth, boxes_ == 2 ? height() / 4.0 : 0, boxWidth,
                       boxes_ == 2 ? boxWidth : height());
    painter.setPen(guide);
    painter.drawLine(QPointF(place.center().x(), place.top()), QPointF(place.center().x(), place.bottom()));
    painter.drawLine(QPointF(place.left(), place.center().y()), QPointF(place.right(), place.center().y()));
    painter.setPen(frame);
    painter.drawRect(place.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(20, 20, 30), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const InkStroke& stroke : drawing_) painter.drawPath(SmoothPath(stroke));
}

void InkCanvas::mousePressEvent(QMouseEvent* event) {
  if (locked_ || event->button() != Qt::LeftButton) return;
  // A stroke starts with one point, so a stroke in the drawing is never empty and mouseMoveEvent
  // may take its last point unchecked. DrawingChanged waits for the release.
  drawing_.push_back({{event->position().x(), event->position().y()}});
  drawing_stroke_ = true;
  update();
}

void InkCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!drawing_stroke_ || drawing_.empty()) return;
  const QPointF at = event->position();
  const InkPoint& last = drawing_.back().back();
  // Drops moves too small to matter, by the sum of both distances: one unit sideways gives 1 and
  // is skipped, one unit on both axes gives 2 and is kept. The comparison is with the last point
  // kept, so slow movement still adds up.
  if (std::abs(at.x() - last.x) + std::abs(at.y() - last.y) < 1.5) return;
  drawing_.back().push_back({at.x(), at.y()});
  update();
}

void InkCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!drawing_stroke_ || event->button() != Qt::LeftButton) return;
  drawing_stroke_ = false;
  emit DrawingChanged();
}

WritingWindow::WritingWindow(WritingSession session, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), session_(std::move(session)) {
  setObjectName(QStringLiteral("WritingWindow"));
  setWindowTitle(QStringLiteral("Écrire"));
  setFont(SansSerifFont(9));
  // One thread draws the pictures one after another, in the order they were asked for.
  painter_.setMaxThreadCount(1);

  for (const GridCell& cell : session_.cells) {
    // Grid cells without a kana cannot be asked, so they are left out here and do not count in the
    // total.
    if (KanaUtf8(cell.row, cell.col, false).empty()) continue;
    order_.push_back({cell, session_.alphabet == kKatakana});
  }
  // The order and the choice of alphabet both come from this one generator, so the session's seed
  // decides the whole run.
  std::mt19937 random(session_.seed);
  std::shuffle(order_.begin(), order_.end(), random);
  // With both alphabets chosen, one random bit per question replaces the flag set above; a cell is
  // asked in one alphabet, not in both.
  if (session_.alphabet == kBothAlphabets)
    for (auto& [cell, katakana] : order_) katakana = (random() & 1U) != 0;

  prompt_ = new QLabel(this);
  prompt_->setObjectName(QStringLiteral("Prompt"));
  QFont big = font();
  big.setPointSize(16);
  big.setBold(true);
  prompt_->setFont(big);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("Count"));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  canvas_ = new InkCanvas(this);
  model_ = new QLabel(this);
  model_->setObjectName(QStringLiteral("StrokeOrder"));
  model_->setFixedSize(kPictureSide, kPictureSide);
  model_->setAlignment(Qt::AlignCenter);
  model_->setFrameShape(QFrame::StyledPanel);
  model_->setWordWrap(true);
  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("Verdict"));
  verdict_->setWordWrap(true);
  verdict_->setFixedWidth(kPictureSide);
  verdict_->setMinimumHeight(60);
  verdict_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  verdict_->setTextFormat(Qt::PlainText);

  undo_ = new QPushButton(QStringLiteral("Dernier trait (Retour arrière)"), this);
  undo_->setObjectName(QStringLiteral("BtnTakeBack"));
  clear_ = new QPushButton(QStringLiteral("Effacer (Échap)"), this);
  clear_->setObjectName(QStringLiteral("BtnClear"));
  check_ = new QPushButton(QStringLiteral("&Vérifier"), this);
  check_->setObjectName(QStringLiteral("BtnCheck"));
  next_ = new QPushButton(QStringLiteral("&Suivant"), this);
  next_->setObjectName(QStringLiteral("BtnNext"));
  close_ = new QPushButton(QStringLiteral("&Fermer"), this);
  close_->setObjectName(QStringLiteral("BtnClose"));
  // Buttons in a dialog otherwise become the default as they take focus. Switching this off leaves
  // the default where the setDefault calls put it: Check, then Next, then Close.
  for (QPushButton* button : {undo_, clear_, check_, next_, close_}) button->setAutoDefault(false);
  canvas_->setFocusPolicy(Qt::StrongFocus);

  auto* top = new QHBoxLayout;
  top->addWidget(prompt_, 1);
  top->addWidget(count_);
  auto* right = new QVBoxLayout;
  right->addWidget(model_);
  right->addWidget(verdict_, 1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(canvas_);
  middle->addLayout(right);
  auto* canvasButtons = new QHBoxLayout;
  canvasButtons->addWidget(undo_);
  canvasButtons->addWidget(clear_);
  canvasButtons->addStretch(1);
  canvasButtons->addWidget(check_);
  canvasButtons->addWidget(next_);
  canvasButtons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle);
  layout->addLayout(canvasButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(undo_, &QPushButton::clicked, canvas_, &InkCanvas::TakeBackLastStroke);
  connect(clear_, &QPushButton::clicked, canvas_, &InkCanvas::Clear);
  connect(check_, &QPushButton::clicked, this, &WritingWindow::Check);
  connect(next_, &QPushButton::clicked, this, &WritingWindow::Next);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  // The one place that enables Check: it needs at least one stroke and a question neither being
  // read nor marked. A stroke counts once the mouse button is released.
  connect(canvas_, &InkCanvas::DrawingChanged, this, [this] {
    check_->setEnabled(!waiting_ && !marked_ && !canvas_->Drawing().empty());
  });

  // The model loads on the recogniser's thread while the learner reads the
  // first question.
  recognizer_ = std::make_unique<handwriting::KanaRecognizer>(session_.models);
  recognizer_->Prepare();
  Ask();
  CentreOnScreen(this);
}

// Both workers are stopped while the window's members still exist: first the recogniser, then any
// picture still being drawn.
WritingWindow::~WritingWindow() {
  recognizer_.reset();  // no more markings come back
  painter_.waitForDone();
}

// With no questions, or past the last one, this gives a default cell instead of reading outside
// order_.
GridCell WritingWindow::Asked() const {
  return question_ < Questions() ? order_[static_cast<std::size_t>(question_)].first : GridCell{};
}

bool WritingWindow::AskedKatakana() const {
  return question_ < Questions() && order_[static_cast<std::size_t>(question_)].second;
}

void WritingWindow::Ask() {
  // Unlocking has to come before Clear, which refuses to empty a locked drawing.
  canvas_->SetLocked(false);
  canvas_->Clear();
  marked_ = false;
  waiting_ = false;
  picture_ = QImage();
  model_->clear();
  verdict_->clear();
  // With nothing to ask, only Close stays enabled, and the locked canvas ignores the mouse.
  if (order_.empty()) {
    prompt_->setText(QStringLiteral("Aucun kana sélectionné"));
    verdict_->setText(QStringLiteral("Cochez des kanas dans la table des kanas, puis revenez écrire."));
    for (QPushButton* button : {undo_, clear_, check_, next_}) button->setEnabled(false);
    canvas_->SetLocked(true);
    close_->setDefault(true);
    return;
  }
  const GridCell cell = Asked();
  const bool katakana = AskedKatakana();
  // A sound written with two kana gets two boxes. Check later splits the ink according to this
  // number.
  canvas_->SetBoxes(static_cast<int>(KanaToWrite(cell, katakana).size()));
  prompt_->setText(QStringLiteral("Écrivez « %1 » en %2")
                       .arg(QString::fromLatin1(SelectionCaption(cell.row, cell.col).c_str()),
                            katakana ? QStringLiteral("katakana") : QStringLiteral("hiragana")));
  count_->setText(QStringLiteral("%1 / %2 — %3 juste(s)").arg(question_ + 1).arg(Questions()).arg(score_));
  undo_->setEnabled(true);
  clear_->setEnabled(true);
  check_->setEnabled(false);
  next_->setEnabled(false);
  check_->setDefault(true);
  canvas_->setFocus();
  if (session_.say) session_.say(cell);
  RenderPicture();
}

// The picture is prepared while the learner writes, but stays hidden until the answer is marked.
// Each call takes a new ticket, so a picture finished late for an earlier question is thrown away.
void WritingWindow::RenderPicture() {
  // The picture of the kana asked, drawn on the painter's thread (its face's
  // file is large: its first use never falls on the GUI thread).
  const std::uint64_t ticket = ++pictureFor_;
  // Forgets the previous kana's picture, so that ShowMarking cannot show it for this question.
  pendingPicture_ = QImage();
  const QString kana = Utf8(KanaUtf8(Asked().row, Asked().col, AskedKatakana()));
  const QString family = StrokeOrderFamily();
  // Read here because the widget belongs to the GUI thread; the job gets copies of all it needs.
  const qreal ratio = devicePixelRatioF();
  QPointer<WritingWindow> self(this);
  painter_.start([self, ticket, kana, family, ratio] {
    QImage image = DrawStrokeOrder(kana, family, ratio);
    if (self.isNull()) return;
    QMetaObject::invokeMethod(self.data(), [self, ticket, image] {
      if (self.isNull() || ticket != self->pictureFor_) return;
      self->pendingPicture_ = image;
      // Picture and marking may finish in either order. If the marking came first, the picture is
      // shown now; otherwise ShowMarking takes it from pendingPicture_.
      if (self->marked_) {
        self->picture_ = image;
        self->model_->setPixmap(QPixmap::fromImage(image));
      }
    }, Qt::QueuedConnection);
  });
}

void WritingWindow::Check() {
  // Enter reaches this method even when the button is disabled, so the conditions are tested again
  // here.
  if (waiting_ || marked_ || order_.empty() || question_ >= Questions() || canvas_->Drawing().empty()) return;
  waiting_ = true;
  // Freezes the ink: ShowMarking must judge the same strokes that were sent to be read.
  canvas_->SetLocked(true);
  check_->setEnabled(false);
  undo_->setEnabled(false);
  clear_->setEnabled(false);
  verdict_->setText(QStringLiteral("Lecture du tracé…"));
  const InkDrawing drawing = canvas_->Drawing();
  std::vector<InkDrawing> boxes =
      canvas_->Boxes() == 2 ? SplitInHalves(drawing, canvas_->width()) : std::vector<InkDrawing>{drawing};
  // Numbers the request, so that the reply can be matched with the question still waiting for it.
  const std::uint64_t id = ++request_;
  QPointer<WritingWindow> self(this);
  // The answer is posted to the window's event loop, so the widgets and the marking state are
  // changed on the GUI thread only.
  recognizer_->Recognise(id, std::move(boxes), [self](handwriting::Recognition recognition) {
    QMetaObject::invokeMethod(self.data(), [self, recognition = std::move(recognition)] {
      if (self.isNull() || recognition.id != self->request_ || !self->waiting_) return;
      self->ShowMarking(recognition.boxes, recognition.problem);
    }, Qt::QueuedConnection);
  });
}

void WritingWindow::ShowMarking(const std::vector<std::vector<WritingCandidate>>& candidates,
                                const std::string& problem) {
  waiting_ = false;
  const GridCell cell = Asked();
  const bool katakana = AskedKatakana();
  const std::string expected = KanaUtf8(cell.row, cell.col, katakana);
  // The question becomes marked so that Next works, but the score is left alone and
  // session_.marked is not called. It still counts in the final total.
  if (!problem.empty()) {
    // Nothing can be read: say what to install, and let the learner go on
    // without a mark.
    verdict_->setText(QStringLiteral("Impossible de lire le tracé : %1.").arg(Utf8(problem)));
    marked_ = true;
    next_->setEnabled(true);
    next_->setDefault(true);
    next_->setFocus();
    return;
  }
  // The ink is split as it was in Check, so that the kana, the candidates and the boxes match by
  // position.
  const std::vector<std::string> kana = KanaToWrite(cell, katakana);
  const std::vector<InkDrawing> boxes = kana.size() == 2
                                            ? SplitInHalves(canvas_->Drawing(), canvas_->width())
                                            : std::vector<InkDrawing>{canvas_->Drawing()};
  answer_ = MarkWriting(kana, candidates, boxes);
  marked_ = true;
  if (answer_.right) ++score_;
  QString text = answer_.right ? QStringLiteral("Juste : %1").arg(Utf8(expected))
                               : QStringLiteral("Faux : il fallait %1, le tracé se lit %2")
                                     .arg(Utf8(expected), Utf8(answer_.Recognised()));
  const std::string note = answer_.Note();
  if (!note.empty()) text += QStringLiteral(" (%1)").arg(Utf8(note));
  text += QStringLiteral(".");
  if (StrokeOrderFamily().isEmpty())
    text += QStringLiteral("\nPour voir l'ordre des traits, installez le paquet fonts-kanjistrokeorders.");
  verdict_->setText(text);
  QPalette palette = verdict_->palette();
  palette.setColor(QPalette::WindowText, answer_.right ? QColor(0, 110, 0) : QColor(170, 0, 0));
  verdict_->setPalette(palette);
  // Still null when the drawing thread is not done; the callback in RenderPicture then shows the
  // picture, since marked_ is already set.
  if (!pendingPicture_.isNull()) {
    picture_ = pendingPicture_;
    model_->setPixmap(QPixmap::fromImage(picture_));
  }
  count_->setText(QStringLiteral("%1 / %2 — %3 juste(s)").arg(question_ + 1).arg(Questions()).arg(score_));
  // The callback is optional; WritingSessionFor sets it to hand the answer to the learning record.
  if (session_.marked) session_.marked(cell, katakana, answer_);
  next_->setEnabled(true);
  next_->setDefault(true);
  next_->setFocus();
  emit Marked();
}

void WritingWindow::Next() {
  // A question cannot be skipped: it must have been marked, or have failed to be read. With 3
  // questions the index runs from 0 to 2, and leaving 2 makes it 3, which shows the score.
  if (!marked_) return;
  ++question_;
  if (question_ >= Questions()) {
    ShowEnd();
    return;
  }
  Ask();
}

void WritingWindow::ShowEnd() {
  // The last drawing stays on screen, since locking clears only an empty canvas.
  canvas_->SetLocked(true);
  prompt_->setText(QStringLiteral("Terminé"));
  count_->setText(QString());
  model_->clear();
  picture_ = QImage();
  // Removes the green or red of the last verdict, so the score appears in the normal text colour.
  verdict_->setPalette(QPalette());
  verdict_->setText(QStringLiteral("Score : %1 / %2").arg(score_).arg(Questions()));
  for (QPushButton* button : {undo_, clear_, check_, next_}) button->setEnabled(false);
  close_->setDefault(true);
  close_->setFocus();
}

void WritingWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      canvas_->TakeBackLastStroke();
      return;
    case Qt::Key_Escape:
      // Clears the drawing; with nothing to clear, closes as a dialog does.
      if (!canvas_->Drawing().empty() && !waiting_ && !marked_) {
        canvas_->Clear();
        return;
      }
      QDialog::keyPressEvent(event);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter carries the learner through a question: the first press checks the drawing, the next
      // one moves on. While the reading is awaited, Check returns at once.
      if (marked_) {
        Next();
      } else if (question_ >= Questions() || order_.empty()) {
        accept();
      } else {
        Check();
      }
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

WritingSession WritingSessionFor(const std::vector<GridCell>& cells, std::int32_t alphabet,
                                 const RecordDoor& door) {
  WritingSession session;
  session.cells = cells;
  session.alphabet = alphabet;
  // The lambda holds its own copy of the door, because the session outlives this call's reference.
  // The time is taken when an answer is marked, not when the session is built.
  session.marked = [door](GridCell cell, bool katakana, const WritingAnswer& answer) {
    door.Record({WrittenAnswer(cell, katakana, answer, door.NowUtc())});
  };
  session.seed = std::random_device{}();
  // Without speech, say stays empty and Ask skips it. This is decided once, when the session is
  // built.
  if (speech::Enabled()) session.say = [](GridCell cell) { speech::SayCell(cell.row, cell.col); };
  session.models = KanaModelsFor(RunningExecutablePath());
  return session;
}

std::vector<std::string> KanaModelsFor(const std::string& program) {
  if (program.empty()) return {};
  // Through UTF-16 on Windows: there, a path's string() is not UTF-8.
  const std::filesystem::path bin = files::PathOf(program).parent_path();
  // Two places to look, beside the program first, then the shared data folder: /usr/bin/app gives
  // /usr/bin/handwriting/kana.model, then /usr/share/torakuni/handwriting/kana.model. Whether the
  // files exist is not tested here.
  return {files::Utf8Of(bin / "handwriting" / "kana.model"),
          files::Utf8Of(bin.parent_path() / "share" / "torakuni" / "handwriting" / "kana.model")};
}

void OpenWriting(QWidget* parent, WritingSession session) {
  // The window lives on the stack: exec blocks until it is closed, then the destructor stops its
  // workers before this function returns.
  WritingWindow window(std::move(session), parent);
  window.exec();
}

}  // namespace torakuni
