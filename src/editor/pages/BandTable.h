// A channel's band table: the band editor with one band button over each row's number. The
// buttons of a channel form one radio group; the microphones' and the music's long tables sit
// in a scroll box.
#pragma once

#include <QWidget>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kv90 {

class TMyPEQGain;
class Texts;

class BandTable : public QWidget {
    Q_OBJECT
  public:
    // Builds peqPeq<suffix> with its rows, band buttons rzbEq<n><suffix>, for the inputs the
    // scroll box scbPeq<suffix>, and over it the column titles of `headerKey` (the text of the
    // hidden label lbEq<suffix>, its words spread over the columns).
    BandTable(int channel, Texts& texts, const std::string& headerKey, QWidget* parent = nullptr);

    TMyPEQGain* Editor() const { return editor_; }
    QSize minimumSizeHint() const override;
    QPushButton* BandButton(int band) const;
    QButtonGroup* Buttons() const { return group_; }
    // Row pitch of the band editor in pixels.
    static constexpr int kRowPitch = 24;

  private:
    void PlaceButtons();
    void PlaceHeader();
    // Names the table, its band buttons and every cell for assistive technology.
    void NameCells();

    TMyPEQGain* editor_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QLabel* headerText_ = nullptr;
    QWidget* header_ = nullptr;
    std::vector<QLabel*> titles_;
    int editorLeast_ = 0;
    Texts& texts_;
    int channel_;
};

} // namespace kv90
