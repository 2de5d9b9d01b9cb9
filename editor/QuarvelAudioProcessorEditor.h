#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "BarButton.h"
#include "DialogOwner.h"
#include "EphemeralOverlay.h"
#include "HavrelHitboxLNF.h"
#include "HavrelPanelToggleHitboxButton.h"
#include "IOVerticalSlider.h"
#include "InfoPanel.h"
#include "InteractiveSlider.h"
#include "MsDelayForPhaseControl.h"
#include "ParameterIDs.h"
#include "PhatLookAndFeel.h"
#include "SimpleVUMeter.h"
#include "SmallKnobTextOverlay.h"
#include "ToggleImageButton.h"
#include "TransparentCalloutLookAndFeel.h"

class QuarvelAudioProcessor;
class PresetStore;
class InfoKeyListener;
namespace HavrelDialog { struct PresetListItem; }

/** The editor's copy of one A/B slot. */
struct SlotMirror
{
    juce::String presetKey { "Factory/Default" };
    bool dirty = false;
    std::array<float, ParamIDs::numSlotParameters> baseline {};
    bool hasBaseline = false;
};

/** One entry of the editor's cached preset list. */
struct PresetEntry
{
    juce::String key;
    juce::String displayName;
};

/** The preset list grouped for the preset menu. */
struct PresetMenuModel
{
    /** Entries under their category text, the map in plain (case-sensitive) order. */
    std::map<juce::String, std::vector<PresetEntry>> groups;
    /** Entries whose key has no category. */
    std::vector<PresetEntry> ungrouped;
};

/** Splits "Category/.../Name" into the text before the first "/" and after the last one;
    true only when both are non-empty (outputs untouched when there is no usable "/"). */
bool splitPresetKey (const juce::String& key, juce::String& category, juce::String& name);

/** Whether a key starts with "Factory/", ignoring case. */
bool isFactoryPresetKey (const juce::String& key);

/** Command numbers the shortcut keys map to. */
namespace EditorCommand
{
constexpr int base = 0xC1A0;
constexpr int toggleAdvancedPanel = base + 1;
constexpr int switchSlot = base + 2;
constexpr int toggleBypass = base + 3;
constexpr int copySlotToOther = base + 4;
constexpr int togglePresetMenu = base + 10;
constexpr int nextPreset = base + 11;
constexpr int previousPreset = base + 12;
} // namespace EditorCommand

/** The plug-in window: 512 x 528, fixed layout, custom controls bound to the processor's
    parameters, A/B slots, presets, in-window dialogs and keyboard shortcuts. */
class QuarvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Button::Listener,
                                    public juce::ChangeListener,
                                    public juce::AsyncUpdater,
                                    public juce::Timer,
                                    public juce::ComponentListener,
                                    public HavrelDialog::DialogOwner
{
public:
    explicit QuarvelAudioProcessorEditor (QuarvelAudioProcessor&);
    ~QuarvelAudioProcessorEditor() override;

    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 528;

    //==============================================================================
    // juce::Component
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button*) override;

    // juce::ChangeListener, juce::AsyncUpdater, juce::Timer
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // juce::ComponentListener
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    // Dialog stack
    void pushEmbeddedDialog (std::unique_ptr<juce::Component>& host) override;
    void removeEmbeddedDialog (juce::Component* host) override;
    void layoutDialogStack();
    /** A key that reached the window while a dialog with a text field is on top goes into that
        field: true when it was used there. False when there is no such dialog. */
    bool typeIntoTopDialog (const juce::KeyPress&);
    bool topDialogHasTextField() const;

    //==============================================================================
    // Layout and stacking
    void updateOverlayOrder();

    // Timer, mirroring and animations
    void tickAnimations (juce::uint32 nowMs);
    void syncUiWithParameters();
    /** The same, with the time a fade that it starts counts from. */
    void syncUiWithParameters (juce::uint32 nowMs);
    void updateChannelModeButton();
    void updateFilterAndPolarityButtons();
    void updateLimiterButton();
    void updateShortcutsButton();
    void flashButton (juce::Component* component, float peakAlpha);
    void flashSlotButton (int slot);
    static int cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    // Button actions and side panels
    void toggleInfoPanel();
    void setAdvancedPanelVisible (bool show);
    void releaseMenuHoverLocks();
    /** Opens a web page; tests replace it so that no browser starts. */
    static std::function<void (const juce::URL&)>& linkOpener();
    /** The key "<" (direction -1) or ">" (+1) steps to from currentKey (the first entry's when
        empty; from the first entry when not listed), wrapping at both ends; empty for no entries. */
    static juce::String steppedPresetKey (const std::vector<PresetEntry>& entries, const juce::String& currentKey,
                                          int direction);

    // Preset list and keys
    void rebuildPresetList();
    juce::File presetFileForKey (const juce::String& key) const;
    bool presetFileExists (const juce::String& key) const;
    juce::String fallbackPresetKey();
    void refreshSlotPresetKey (int slot);
    void updatePresetNameDisplay();

    // Preset menu
    void showPresetMenu();
    void closePresetMenu();
    void togglePresetMenu();
    bool isPresetMenuReopenBlocked() const;
    void blockPresetMenuReopen();
    /** The guard at a given millisecond-counter time; elapsed times are 32-bit differences. */
    bool isPresetMenuReopenBlockedAt (juce::uint32 nowMs) const;
    void blockPresetMenuReopenAt (juce::uint32 nowMs);
    PresetMenuModel buildPresetMenuModel() const;
    /** Every row of the menu: the groups (factory first), "User Presets", then Save and Delete. */
    std::vector<HavrelDialog::PresetListItem> buildPresetMenuRows();
    int countVisibleMenuRows (const std::vector<HavrelDialog::PresetListItem>& rows) const;
    void addPresetMenuHeader (std::vector<HavrelDialog::PresetListItem>& rows, const juce::String& text) const;
    void addPresetMenuRow (std::vector<HavrelDialog::PresetListItem>& rows, const PresetEntry& entry) const;
    /** 28 pixels a visible row, at most 14 rows, plus 8. */
    static int presetMenuHeightForRows (int visibleRows);
    static void repositionPresetMenu (juce::Component::SafePointer<QuarvelAudioProcessorEditor> editor,
                                      juce::Component::SafePointer<juce::Component> box,
                                      juce::Component::SafePointer<juce::Component> content,
                                      juce::Point<int> editorPoint);

    // Preset flows
    void loadPresetIntoActiveSlot (const juce::String& key);
    void showSavePresetDialog();
    void saveUserPreset (const juce::String& name);
    void confirmDeletePreset();

    /** The dialogs the preset flows show (HavrelDialog's by default); tests replace them to answer directly. */
    struct PresetFlowDialogs
    {
        std::function<void (juce::Component* owner, const juce::String& title, const juce::String& message,
                            const juce::String& confirmText, const juce::String& cancelText,
                            std::function<void (int)> callback)>
            confirm;
        std::function<void (juce::Component* owner, const juce::String& title, const juce::String& message,
                            const juce::String& initialText, std::function<void (int, juce::String&)> callback)>
            presetName;
    };
    static PresetFlowDialogs& presetFlowDialogs();

    // Slot view and slot menu
    bool readSlotFromProcessor (int slot);
    void refreshSlotView (int slot);
    void showSlot (int slot);
    void recaptureSlotBaseline (int slot);
    void showSlotMenu (int slot, BarButton& button);
    void closeSlotMenu();
    bool resetSlot (int slot);

    // State clipboard
    bool copySlotStateToClipboard (int slot);
    bool pasteStateIntoSlot (int slot);
    static bool clipboardHasPastableState (QuarvelAudioProcessor&);

    //==============================================================================
    /** Closes the left panel when a desktop-wide mouse-down lands outside it. */
    class HavrelGlobalMouseCloser : public juce::MouseListener
    {
    public:
        explicit HavrelGlobalMouseCloser (QuarvelAudioProcessorEditor& e) : editor (&e) {}
        ~HavrelGlobalMouseCloser() override { editor = nullptr; }
        void mouseDown (const juce::MouseEvent&) override;

    private:
        juce::Component::SafePointer<QuarvelAudioProcessorEditor> editor;
    };

    //==============================================================================
    // Members, in declaration order (destroyed in reverse).
    std::array<SlotMirror, 2> slotMirrors;
    int activeSlot = 0;

    std::array<juce::RangedAudioParameter*, ParamIDs::numSlotParameters> listenedParameters {};
    juce::RangedAudioParameter* bypassParameter = nullptr;
    juce::RangedAudioParameter* filterParameter = nullptr;
    juce::RangedAudioParameter* polarityParameter = nullptr;
    juce::RangedAudioParameter* channelModeParameter = nullptr;
    juce::RangedAudioParameter* limiterParameter = nullptr;
    juce::AudioParameterChoice* limiterChoiceParameter = nullptr;

    bool syncedBypass = false, syncedFiltersPost = false, syncedPolarityFlipped = false, syncedDualMono = false;
    int syncedLimiterIndex = -1;

    QuarvelAudioProcessor& audioProcessor;
    PhatLookAndFeel phatLookAndFeel;
    juce::Image backgroundImage;

    PresetStore* presetStore = nullptr;
    std::vector<PresetEntry> presetList;
    bool presetListValid = false;
    std::map<juce::String, bool> presetGroupExpanded;

    std::atomic<bool> slotsChanged { false };
    std::array<int, 2> lastMainBusChannels { 0, 0 };
    juce::uint32 lastMeterStepMs = 0;

    std::vector<std::unique_ptr<juce::Component>> dialogStack;
    int dialogCount = 0;
    juce::Component::SafePointer<juce::Component> topDialog;

    juce::Image ledImage;
    juce::Image bypassToggleImage;
    juce::ImageComponent bypassLed;

    InteractiveSlider pedalSensitivityKnob, pedalOutputKnob, pedalSnapKnob;
    bool hostActiveView = true;
    IOVerticalSlider inputFader { "IN" }, outputFader { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    ToggleImageButton bypassButton { "bypassOn" };

    BarButton presetNameButton, prevPresetButton, nextPresetButton, slotAButton, slotBButton, advancedToggleButton;
    BarButton channelModeButton, limiterModeButton, polarityButton;
    MsDelayForPhaseControl delayBox;
    BarButton filtersButton;

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 8> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 4> buttonAttachments;

    juce::Component::SafePointer<juce::Component> presetMenuBox, slotMenuBox;
    juce::uint32 presetMenuReopenTime = 0;
    bool presetMenuReopenGuarded = false; // presetMenuReopenTime is meaningful only once a close has set it

    std::unique_ptr<InfoKeyListener> infoKeyListener;
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<HavrelHitboxLNF> hitboxLookAndFeel;
    bool closing = false;

    InfoPanel infoPanel;
    HavrelPanelToggleHitboxButton panelToggleHitbox { "HavrelPanelToggleHitbox" };
    InfoPanel advancedPanel;
    BarButton manualButton, websiteButton, shortcutsButton;

    HavrelGlobalMouseCloser mouseCloser { *this };
    juce::uint32 lastPanelCloseClickMs = 0;
    juce::Point<int> lastPanelCloseClickPos;
    bool closerRegistered = false;

    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    SmallKnobTextOverlay hpfCaption, mixCaption, lpfCaption;
    EphemeralOverlay dimmerOverlay, presetLoadFlash, buttonFlash;
    bool dimmerShown = false;
    juce::Label versionLabel;
    juce::ComponentAnimator panelAnimator;

private:
    void cacheParameterPointers();
    void addBarButton (BarButton& button, bool clickingTogglesState);
    void setupPedalKnob (InteractiveSlider& knob, float textHeight);
    void setupSmallKnob (InteractiveSlider& knob, const juce::String& knobType, float textHeight);
    void setDoubleClickToDefault (InteractiveSlider& knob, const juce::String& parameterId);
    void attachKnobOverlay (SmallKnobTextOverlay& caption, InteractiveSlider& knob, const juce::String& text, int unitMode);
    void detachChildCallbacks();
    void deleteDialogHosts();
    /** The message thread, or a host thread holding the message manager's lock (JUCE's VST3
        wrapper deletes the window so): either may use the components. */
    bool mayTouchComponents() const;
    /** Unhooks and dismisses an open call-out box and forgets it; safe on the thread deleting the window. */
    void dismissMenuBox (juce::Component::SafePointer<juce::Component>& box);
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    bool isOnMessageThread() const;
    /** The processor's edited flag, baseline flag and (when set) baseline of a slot into its mirror. */
    void copyProcessorSlotInfo (int slot);

    // Button actions
    void stepPreset (int direction);
    /** Marks, activeSlot and name follow the processor's live slot after a switch request. */
    void showLiveSlot (bool switched);
    /** Ends any knob or fader drag still in progress, so its attachment closes the host gesture. */
    void endSliderDrags();
    bool isOutsideInfoPanel (juce::Point<int> screenPosition) const;
    bool acceptOutsideClick (juce::uint32 nowMs, juce::Point<int> screenPosition);
    static juce::uint32 clickTimeMs (const juce::MouseEvent&);

    // Dialog results, through weak pointers
    static void handleSavePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor>, int result,
                                        juce::String& typedName);
    /** slot, key and file are those the question named (the file the slot's preset came from when
        it was asked): the answer acts on them, whatever changed meanwhile. */
    static void handleDeletePresetResult (juce::Component::SafePointer<QuarvelAudioProcessorEditor>, int result,
                                          int slot, const juce::String& key, const juce::File& file);
    /** A one-button notice that needs no answer. */
    void showPresetNotice (const juce::String& title, const juce::String& message);
    /** Gives the focus back to the top dialog when it landed elsewhere in this window. */
    void keepFocusInTopDialog();
    /** Puts the top dialog over everything; it takes the focus only while the window holds it. */
    void raiseTopDialog();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarvelAudioProcessorEditor)
};
