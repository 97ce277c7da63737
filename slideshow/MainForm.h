#pragma once
// The saver form: the picture above a stack of caption labels, the hidden script and picture
// stores, the setup panel, the tick timer and the screen-saver component (stored last).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "host/ScreenSaver.h"
#include "settings/Precedence.h"
#include "story/PictureSource.h"
#include "story/StoryLoad.h"
#include "story/TitleCard.h"

namespace slideshow {

class Tfmmain : public forms::TForm {
 public:
  explicit Tfmmain(forms::TComponent* owner);

  // Controls, in stored order.
  forms::TLabel* Label1;
  forms::TLabel* l1;
  forms::TLabel* l2;
  forms::TLabel* l3;
  forms::TLabel* l4;
  forms::TLabel* l5;
  forms::TLabel* l6;
  forms::TLabel* l7;
  forms::TLabel* l8;
  forms::TImage* imtobble;
  forms::TListBox* lbtext;
  forms::TImage* imblack;
  forms::TImage* imtemp;
  forms::TImage* Image[14];  // Image1 … Image14
  forms::TPanel* panSetup;
  forms::TLabel* Label2;
  forms::TRadioGroup* rgspeed;
  // Says, under the radio group, that the administrator set the speed; hidden otherwise.
  forms::TLabel* lbAdministered;
  // The pictures: the built-in story or a story file of the user's own, its path beside the
  // button that chooses it, the administrator's note, and the lines that say what is wrong with
  // a story (hidden while nothing is).
  forms::TRadioGroup* rgstory;
  forms::TLabel* lbStoryFile;
  forms::TBitBtn* btChoose;
  forms::TLabel* lbStoryAdministered;
  static constexpr int kProblemLines = 6;
  forms::TLabel* lbProblem[kProblemLines];
  // Whether a story of the user's own fills the screen.
  forms::TRadioGroup* rgfill;
  forms::TBitBtn* BitBtn5;
  forms::TBitBtn* BitBtn1;
  forms::TBitBtn* BitBtn2;
  forms::TTimer* tmSpeed;
  host::TScreenSaver* ScreenSaver1;

  // Saver form state, all zero or false when the form object is created.
  std::int32_t MouseOriginX = 0;
  std::int32_t MouseOriginY = 0;
  std::int32_t ScriptIndex = 0;
  std::int32_t Speed = 0;
  bool AbortRequested = false;
  std::int32_t TransitionKind = 0;
  bool SkipNextPicture = false;
  // Where `Speed` came from; only a speed that is the user's is stored when the form closes.
  settings::Source SpeedSource = settings::Source::BuiltIn;
  // A story of the user's own, while one plays: which script rows change the picture and to
  // which page, the page that holds the title card's copy (0: none), and the photos.
  std::vector<std::int32_t> ScriptMarkers;
  std::int32_t TitleCopyPage = 0;
  std::unique_ptr<story::PictureSource> Pictures;
  // The story that plays, for its title card; while its portrait is still being decoded, the
  // load that decodes it, which `tmPortrait` looks at until it comes; and whether the card is
  // still on the screen, where the portrait is then drawn in.
  std::optional<story::Story> PlayingStory;
  std::unique_ptr<story::StoryLoad> PortraitLoad;
  forms::TTimer* tmPortrait = nullptr;
  int PortraitLooks = 0;
  bool TitleCardOnScreen = false;
  // The story file the panel offers as the user's own (empty: none yet), where it came from,
  // and the story the panel opened with (empty: the built-in one).
  std::string StoryPath;
  settings::Source StorySource = settings::Source::BuiltIn;
  std::string StoryAtShow;
  // Whether the panel offers filling the screen, where that came from, and what it opened with.
  bool FillChoice = false;
  settings::Source FillSource = settings::Source::BuiltIn;
  bool FillAtShow = false;
  // The size photos and the title card are made at: 640 x 480, or the space above the caption
  // rows while a story of the user's own fills the screen.
  int PictureWidth = story::kCardWidth;
  int PictureHeight = story::kCardHeight;
  bool Filling = false;

  // Handlers bound to the form's and its controls' events.
  void FormCreate(forms::TComponent* sender);
  void FormShow(forms::TComponent* sender);
  void FormKeyPress(forms::TComponent* sender, char& key);
  void FormMouseMove(forms::TComponent* sender, int x, int y);
  void FormCloseQuery(forms::TComponent* sender, bool& canClose);
  void FormClose(forms::TComponent* sender, forms::TCloseAction& action);
  void ScreenSaver1MainSaverActive(forms::TComponent* sender);
  // A full-screen form whose window was given another size (the window a host lends it was
  // resized) lays its picture out again for the new size.
  void FormResize(forms::TComponent* sender);
  void ScreenSaver1PreviewActive(forms::TComponent* sender);
  void ScreenSaver1ConfigBoxActive(forms::TComponent* sender);
  void tmSpeedTimer(forms::TComponent* sender);
  void BitBtn1Click(forms::TComponent* sender);
  void BitBtn2Click(forms::TComponent* sender);
  void BitBtn5Click(forms::TComponent* sender);
  void btChooseClick(forms::TComponent* sender);

  // The story chosen in the settings, read and made ready to play; the built-in one when none
  // is chosen or the chosen one cannot be played: the story make pet built in, if there is one
  // that plays, else the Tobble story.
  void PlayChosenStory();
  // A story that `load` has read, made ready to play, its photos decoded by `photos`.
  void PlayStory(std::unique_ptr<story::StoryLoad> load, const story::LoadedStory& loaded,
                 platform::PhotoService& photos);
  // The title card of the story that plays, with `portrait` in its ring (none: empty), on the
  // page that holds its copy and, while the card is there, on the screen (`repaint`: at once).
  void DrawTitleCard(const forms::TBitmap* portrait, bool repaint);
  void tmPortraitTimer(forms::TComponent* sender);
  // The script walk, the picture change and its wipes.
  void AdvanceScript();
  // The page a marker names, from the built-in pictures or the playing story.
  void ShowPage(int page);
  void ShowPicture(forms::TImage* picture);
  void WipeTopDown(forms::TImage* source, forms::TImage* destination);
  void WipeLeftRight(forms::TImage* source, forms::TImage* destination);
  void WipeBottomUp(forms::TImage* source, forms::TImage* destination);

  // The message speed: its stored value, read when the form is shown, written when it closes.
  void LoadSpeed();
  void SaveSpeed();
  // The show steps: load the speed, select its radio item, set the tick interval from it.
  void ShowStoredSpeed();

  // The story choice on the setup panel: the stored (or switched) story shown and checked; on
  // OK, a choice made here stored as the user's own.
  void ShowStoredStory();
  void OkStoryChoice();
  // Lines of what is wrong with the story at `path`, wrapped to the panel; none hides them.
  void ShowStoryProblems(const std::string& path, const std::vector<std::string>& problems);
  // The fill choice on the setup panel, shown and stored as the story choice is.
  void ShowStoredFill();
  void OkFillChoice();
  // For a story of the user's own on the full screen, when the user asked for it: the caption
  // rows grown with the screen's height and the picture given the whole space above them.
  void FillTheScreen();

 private:
  // The picture's size by the full-screen size rule, centred above the caption stack.
  void PlaceFullScreenPicture();
  void BuildCaptionStack();
  void BuildPictures();
  void BuildSetupPanel();
  void BindEvents();
  // The page a script row changes to, or 0 for a row of text.
  int MarkerAt(std::int32_t index) const;
  void ShowStoryPhoto(std::size_t index);
};

extern Tfmmain* fmmain;

}  // namespace slideshow
