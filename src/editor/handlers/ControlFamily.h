// A family of like controls and its handlers. Each family finds its controls by name under the
// editor's root widget, writes user edits into the model through the setters (which send unless
// the window is refreshing), keeps its mirrors equal, shows the model in its refresh step and
// follows the model's change notifications, so a value changed elsewhere (undo, a dialog) shows
// too. It reaches the window only through its EditorContext.
#pragma once

#include "editor/RefreshFrame.h"
#include "model/ModelObserver.h"

#include <QObject>
#include <QString>
#include <QWidget>

class QSlider;

namespace kv90 {

class EditorContext;
class EditorSession;
class LUnitControl;
class Texts;

class ControlFamily : public QObject, public ModelObserver {
    Q_OBJECT
  public:
    explicit ControlFamily(EditorContext& editor);
    // The window deletes its families before it takes its session down.
    ~ControlFamily() override;

  protected:
    template <class T> T* Find(const QString& name) const {
        return root_->template findChild<T*>(name);
    }
    LUnitControl& Model() const;
    Texts& GetTexts() const;
    EditorContext& Editor() const { return editor_; }
    bool Refreshing() const;
    // False once the window is closing (its session gone): late events change nothing.
    bool Alive() const;
    // Runs `change` with the refresh's flag set, so the setters it calls store without
    // sending; the flag is left as it was.
    template <class F> void Quietly(F&& change) {
        const RefreshFrame::Scope quiet = Frame().Quiet();
        change();
    }
    // Sets a trackbar without running its handlers.
    static void Show(QSlider* slider, int value);
    // Writes the text of a value field (a line edit or a label) when it shows another.
    static void ShowText(QWidget* field, const QString& text);
    // A trackbar's value field and its tooltip, which shows the same physical value.
    static void ShowValue(QSlider* slider, QWidget* field, const QString& text);

  private:
    RefreshFrame& Frame();

    EditorContext& editor_;
    QWidget* root_;
};

} // namespace kv90
