/*
 * Checks how a CLMessage record turns into the one content part its row shows and how tall that
 * row is, then the file paths and layout settings of the picture, audio and text parts. record()
 * fills every media field, so only the type decides which part buildMessageContent makes.
 * laidOutHeight lays text out with the settings a default TextMessage uses, giving the height the
 * text row is compared against.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/LocalFileManager.h"
#include "Model/CLMessage.h"
#include "Toolkit/StyledText.h"
#include "support/harness.h"

namespace {

// Every media field is filled, so the type alone decides the part; the kind cases build the cache
// name passed to buildMessageContent from the default mid.
std::shared_ptr<CLMessage> record(const std::string& type, const std::string& mid = "1773106200") {
  auto m = std::make_shared<CLMessage>();
  m->setType(type);
  m->setMid(mid);
  m->setTextString("今天拜访了 @王五 (微笑)");
  m->setDescription("签到");
  m->setImageIndex("http://files.example/img/1.jpg");
  m->setVoiceIndex("http://files.example/voice/1.amr");
  m->setVideoIndex("http://files.example/video/1.mp4");
  return m;
}

// Uses the same maximum width and font as a default TextMessage (checked in the last test), so the
// result matches the text part's own height.
double laidOutHeight(const std::string& text) {
  auto t = StyledText::styledTextFromString(text);
  t->setMaxWidth(153);
  t->setTextFont(platform::Font::named("Verdana", 14));
  t->parseText();
  return t->textHeight();
}

// lexically_normal folds "." and ".." without touching the disk, and only a direct child counts:
// "/a/audio/../x.amr" normalizes to "/a/x.amr", whose parent is not "/a/audio".
bool isInside(const std::string& path, const std::string& folder) {
  const auto p = std::filesystem::path(path).lexically_normal();
  const auto f = std::filesystem::path(folder).lexically_normal();
  return p.parent_path() == f;
}

}  // namespace

TEST(InstructionRecord, NewRecordsStartEmpty) {
  fstest::Harness h;
  CLMessage m;
  EXPECT_EQ(m.height(), 56.0);
  EXPECT_EQ(m.senderStat(), 0);
  EXPECT_EQ(m.instructionId(), 0);
  EXPECT_TRUE(m.messageContent().empty());
  EXPECT_EQ(CLMessage::gangMessage()->height(), 56.0);
  Alllocus_log day;
  EXPECT_TRUE(day.childList().empty());
  EXPECT_EQ(day.height(), 56.0);
}

// A text row is 56 plus the laid-out text height. A part width of -1 skips the width check, since
// the text part's width depends on layout.
TEST(InstructionRecord, EachKindGetsOnePartAndItsRowHeight) {
  fstest::Harness h;
  struct Case {
    std::string type;
    double height;
    double partWidth, partHeight;
  };
  const double text = laidOutHeight("今天拜访了 @王五 (微笑)");
  const std::vector<Case> cases = {
      {"image", 156, 100, 100}, {"voice", 71, 98, 31},  {"video", 105, 89, 49},
      {"signin", 66, 59, 26},   {"task", 66, 59, 26},   {"text", 56 + text, -1, text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto m = record(c.type);
    m->buildMessageContent("smallImg" + m->mid());
    ASSERT_EQ(m->messageContent().size(), 1u);
    EXPECT_DOUBLE_EQ(m->height(), c.height);
    const auto& part = m->messageContent()[0];
    if (c.partWidth >= 0) EXPECT_EQ(part->width(), c.partWidth);
    EXPECT_DOUBLE_EQ(part->height(), c.partHeight);
  }

  auto empty = record("text");
  empty->setTextString("");
  empty->buildMessageContent("");
  EXPECT_EQ(empty->height(), 78);

  // A sign-in part is a TextMessage that shows the description, not the text string.
  auto signin = record("signin");
  signin->buildMessageContent(signin->mid());
  auto part = std::dynamic_pointer_cast<TextMessage>(signin->messageContent()[0]);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->textContent(), "签到");

  // Voice and video both become AudioMessage parts that take the record's mid as aid and carry the
  // matching URL.
  auto voice = record("voice", "9001");
  voice->buildMessageContent("");
  auto audio = std::dynamic_pointer_cast<AudioMessage>(voice->messageContent()[0]);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->aid(), "9001");
  EXPECT_EQ(audio->fileURL(), "http://files.example/voice/1.amr");
  auto video = record("video", "9002");
  video->buildMessageContent("");
  EXPECT_EQ(std::dynamic_pointer_cast<AudioMessage>(video->messageContent()[0])->fileURL(),
            "http://files.example/video/1.mp4");
}

// poid comes from the name given to buildMessageContent. imgPath is built from "chat_" plus poid
// on its first read and then kept, so a later setPoid does not move it.
TEST(InstructionRecord, PicturePartNamesItsCachedFileOnFirstRead) {
  fstest::Harness h;
  auto m = record("image", "42");
  m->buildMessageContent("smallImg42");
  auto picture = std::dynamic_pointer_cast<PictureMessage>(m->messageContent()[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->poid(), "smallImg42");
  EXPECT_EQ(picture->imgURL(), "http://files.example/img/1.jpg");
  const std::string path = picture->imgPath();
  EXPECT_EQ(path, LocalFileManager::manager()->pathForImageFile("chat_smallImg42"));
  picture->setPoid("other");
  EXPECT_EQ(picture->imgPath(), path);
  EXPECT_EQ(PictureMessage::pictureMessageForGang()->height(), 450);
}

// Without a media id, files are named after aid: the .amr sits in the audio folder, its temporary
// copy in the temp path, and mp3AudioPath ends in .wav. Once a media id is set, audioPath uses its
// hashName instead.
TEST(InstructionRecord, VoiceFilesAreNamedByMediaIdOrRecordIdAndStayInTheirFolders) {
  fstest::Harness h;
  auto lfm = LocalFileManager::manager();
  AudioMessage voice;
  voice.setAid("1773106200");
  EXPECT_EQ(voice.audioPath(), lfm->pathForAudioFile("1773106200.amr"));
  EXPECT_EQ(voice.amrAudioPath(), lfm->tempPathForFile("1773106200.amr"));
  EXPECT_EQ(voice.mp3AudioPath(), lfm->pathForAudioFile("1773106200.wav"));
  voice.setMediaId("m-77");
  EXPECT_EQ(voice.audioPath(), lfm->pathForAudioFile(LocalFileManager::hashName("m-77") + ".amr"));

  // An id from the server never leads out of the audio or temporary folder.
  for (const std::string id : {"../../Documents/commonBase", "a/b", "..", ""}) {
    SCOPED_TRACE(id);
    AudioMessage hostile;
    hostile.setAid(id);
    // Every id, even an empty one or one holding separators or "..", must yield a single file name
    // directly inside its folder.
    EXPECT_TRUE(isInside(hostile.audioPath(), lfm->audioFolder())) << hostile.audioPath();
    EXPECT_TRUE(isInside(hostile.mp3AudioPath(), lfm->audioFolder())) << hostile.mp3AudioPath();
    EXPECT_TRUE(isInside(hostile.amrAudioPath(), lfm->tempPath())) << hostile.amrAudioPath();
  }

  voice.setDuration(30);
  EXPECT_EQ(voice.width(), 98);
  EXPECT_EQ(voice.height(), 31);
}

// The wide layout is 196 across in the system font and shows an @ mention as a button titled
// without its @; its size is that of the laid-out text. A default bubble is 153 across in Verdana
// 14.
TEST(InstructionRecord, WideTextLayoutUsesTheSystemFontAndDropsTheAt) {
  fstest::Harness h;
  auto wide = TextMessage::gangTextMessage();
  EXPECT_EQ(wide->maxContentWidth(), 196);
  EXPECT_EQ(wide->textFont(), platform::Font::systemFont(14));
  wide->setTextContent("@王五 明天见");
  wide->parseTheText();
  auto button = std::dynamic_pointer_cast<StyledButtonNode>(wide->styledContent()->nodes()->at(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->buttonTitle(), "王五");
  EXPECT_EQ(wide->height(), wide->textHeight());
  EXPECT_EQ(wide->width(), wide->styledContent()->textWidth());

  TextMessage bubble;
  EXPECT_EQ(bubble.maxContentWidth(), 153);
  EXPECT_EQ(bubble.textFont(), platform::Font::named("Verdana", 14));
  EXPECT_TRUE(bubble.showAtForButtonText());
  bubble.needLocationInfo(true);
  EXPECT_TRUE(bubble.hasLocation());
  EXPECT_DOUBLE_EQ(bubble.coordinate().latitude, 30.2789167);
}
