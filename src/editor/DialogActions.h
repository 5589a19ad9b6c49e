// The editor's dialogs and what opens them: the menus (files, network, lock, templates, help
// and the hidden tools), the compressor, exciter and BBE Setup buttons of the pages, and the
// link roles the dialogs play (unlock prompt, unit file name, frame monitor). Made by the
// window before its session; Install() connects what needs the session.
#pragma once

#include "editor/dialogs/HelpViewer.h"

#include <QObject>
#include <array>
#include <memory>

namespace kv90 {

class BbeDialog;
class CompressorDialog;
class ConfirmDialog;
class EchoFbEqDialog;
class EditHistory;
class EditTracker;
class EqFileActions;
class ExciterDialog;
class FileActions;
class FileChooser;
class HidDataDialog;
class InformationDialog;
class LinkChoiceDialog;
class LinkManager;
class LockSetupDialog;
class EditorContext;
class Meters;
class NetworkDialog;
class PresetActions;
class ReverbDialog;
class TestSignalDialog;
class UnlockDialog;
struct LinkViews;

class DialogActions : public QObject {
    Q_OBJECT
  public:
    DialogActions(EditorContext& editor, Meters& meters);
    ~DialogActions() override;

    // The unlock prompt, the unit file name and the frame monitor.
    void AddRoles(LinkViews& views);
    // Once the window's session exists: the dialogs that work on the model and the link.
    void Install();

    void SetFileChooser(std::unique_ptr<FileChooser> chooser);
    FileActions& Files() const { return *files_; }
    PresetActions& Presets() const { return *presets_; }
    EditTracker& Edits() const { return *edits_; }
    EditHistory& History() const { return *history_; }
    EqFileActions& EqFiles() const { return *eqFiles_; }
    HelpViewer& Help(HelpViewer::Document document, bool chinese) const;

  private:
    LinkManager& Link() const;
    void WireMenus();
    void WirePageButtons();
    void OpenCompressor(int channel);
    void OpenExciter(int mic);
    void ShowHelp(HelpViewer::Document document);
    void ShowNetworkSetup(NetworkDialog* dialog, bool editsFollowLink);
    void TemplateClick(int number);
    void ShowThresholdOnPage(int channel, int position);
    // Linking with edits the box has not received asks first (see LinkChoiceDialog).
    void WireLinkChoice();

    EditorContext& editor_;
    Meters& meters_;
    EditTracker* edits_;
    ConfirmDialog* confirm_;
    FileActions* files_;
    PresetActions* presets_;
    UnlockDialog* unlock_;
    HidDataDialog* hidData_;
    NetworkDialog* linkAddress_;
    NetworkDialog* moduleAddress_;
    LockSetupDialog* lockSetup_;
    // [document][0 English, 1 Chinese]
    std::array<std::array<HelpViewer*, 2>, 3> help_{};
    CompressorDialog* compressor_ = nullptr;
    ExciterDialog* exciter_ = nullptr;
    BbeDialog* bbe_ = nullptr;
    InformationDialog* bbeInformation_ = nullptr;
    ReverbDialog* reverb_ = nullptr;
    EchoFbEqDialog* echoFbEq_ = nullptr;
    TestSignalDialog* test_ = nullptr;
    EditHistory* history_ = nullptr;
    EqFileActions* eqFiles_ = nullptr;
    LinkChoiceDialog* linkChoice_ = nullptr;
};

} // namespace kv90
