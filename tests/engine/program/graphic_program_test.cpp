// Graphics in a real installer: a stack's own script creates a graphic and sets and reads its
// style, points, markers, dashes, label and gradient, and saves the stack; and a packed stack
// file holding a graphic loads with it.
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class GraphicProgramTest : public StackScriptProgramTest {};

// Several values read back differ from those set, because the engine derives or limits them: the
// closed outline, the enlarged rectangle, the marker switched on by giving it points, and the
// number of sides.
TEST_F(GraphicProgramTest, AScriptMakesAndReadsAGraphic) {
  const std::string file = work_ / "shapes.quv";
  RunResult run = Run(
      "  create graphic \"G\"\n"
      "  set the style of graphic \"G\" to \"polygon\"\n"
      "  set the points of graphic \"G\" to \"10,10\" & cr & \"60,10\" & cr & \"35,50\"\n"
      "  set the filled of graphic \"G\" to true\n"
      "  put \"points:\" && the number of lines in the points of graphic \"G\" && "
      "the rect of graphic \"G\" into msg\n"
      "  set the markerPoints of graphic \"G\" to \"-2,-2\" & cr & \"2,2\"\n"
      "  set the dashes of graphic \"G\" to \"3,1\"\n"
      "  set the polySides of graphic \"G\" to 1\n"
      "  put \"shape:\" && the style of graphic \"G\" && the markerDrawn of graphic \"G\" && "
      "the dashes of graphic \"G\" && the polySides of graphic \"G\" into msg\n"
      "  set the fillGradient[\"type\"] of graphic \"G\" to \"radial\"\n"
      "  set the fillGradient[\"ramp\"] of graphic \"G\" to \"0,255,0,0\" & cr & \"1,0,0,255\"\n"
      "  put \"gradient:\" && the fillGradient[\"type\"] of graphic \"G\" && "
      "the number of lines in the fillGradient[\"ramp\"] of graphic \"G\" into msg\n"
      "  tryIt \"set the dashes of graphic 1 to 999\"\n"
      // The installer's own stack is never saved: a copy of it is.
      "  clone this stack\n"
      "  save stack \"Copy of Main\" as \"" +
      file +
      "\"\n"
      "  put \"saved:\" && the result into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Three points were set and four come back, as the polygon is closed with its first point. They
  // span 10,10 to 60,50, and the rectangle is one pixel larger on each side: 9,9,61,51. Setting
  // markerPoints alone makes markerDrawn true, and a polySides of 1 reads back as 3. The line
  // "233" is what tryIt prints for the refused dashes value, and an empty result after "saved:"
  // means that the save succeeded.
  ExpectLines(run,
              "points: 4 9,9,61,51\n"
              "shape: polygon true 3,1 3\n"
              "gradient: radial 2\n"
              "233\n"
              "saved: \n");
}

// The creation tools copy their kind's template, so the graphic tool draws the template
// graphic's shape: a line by a drag, a polygon click by click until its first point again.
TEST_F(GraphicProgramTest, TheGraphicToolDrawsTheTemplateGraphicsStyle) {
  RunResult run =
      Run("  set the style of the templateGraphic to \"line\"\n"
          "  choose graphic tool\n"
          "  drag from 12,12 to 100,52\n"
          "  put \"line:\" && the style of graphic 1 && the points of graphic 1 into msg\n"
          "  set the style of the templateGraphic to \"polygon\"\n"
          "  click at 300,12\n"
          "  click at 352,12\n"
          "  click at 332,60\n"
          "  click at 300,12\n"
          "  put \"polygon:\" && the number of graphics && the style of graphic 2 && "
          "the number of lines in the points of graphic 2 && line 4 of the points of graphic 2 "
          "into msg\n"
          "  set the style of the templateButton to \"checkbox\"\n"
          "  choose button tool\n"
          "  drag from 12,200 to 100,220\n"
          "  put \"button:\" && the style of button 1 into msg\n"
          "  choose browse tool\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "line: line 12,12\n100,52\n"
              "polygon: 2 polygon 4 300,12\n"
              "button: checkbox\n");
}

// A label the native encoding cannot hold is saved as UTF-16 in a file older than 7000, and the
// file says so in its font table, so the label reads back as it was.
TEST_F(GraphicProgramTest, AUnicodeLabelSurvivesAnOlderFileVersion) {
  // The order of the script matters: the file version is set before the save, and the open stack
  // is deleted before the label is read. With the stack still in memory, the label could come from
  // there instead of from the file.
  const std::string file = work_ / "old.quv";
  RunResult run =
      Run("  create stack \"Saved\"\n"
          "  go stack \"Saved\"\n"
          "  create graphic \"G\"\n"
          "  set the label of graphic \"G\" to \"\u03A9mega\"\n"
          "  set the stackFileVersion to 5.5\n"
          "  save stack \"Saved\" as \"" +
          file +
          "\"\n"
          "  delete stack \"Saved\"\n"
          "  put \"label:\" && the label of graphic \"G\" of stack \"" +
          file + "\" into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "label: \u03A9mega\n");
}

// A filled graphic with a back pattern tiles the pattern's image from its own top-left corner,
// so the tiles move with it.
TEST_F(GraphicProgramTest, AGraphicFillsWithItsBackPatternFromItsCorner) {
  // Each pixel of the image data is four bytes, the first of which is not a colour, so tRow is a
  // red pixel (255,0,0) followed by a green one (0,255,0). Both rows are the same, so only the
  // column decides the colour. The three backgrounds tell failures apart: blue means the graphic
  // was not drawn there, white that it was filled without its pattern. The image is hidden so that
  // it can't appear in the snapshot itself, and a lineSize of 0 keeps a border out of it. tOff
  // counts the bytes before pixel x of row 30; chunks count from 1, so tOff+1 is the pixel's
  // leading byte and tOff+2 to tOff+4 are its red, green and blue.
  RunResult run =
      Run("  set the backColor of this card to \"0,0,255\"\n"
          "  create image \"P\"\n"
          "  set the width of image \"P\" to 2\n"
          "  set the height of image \"P\" to 2\n"
          "  put numToByte(255) & numToByte(255) & numToByte(0) & numToByte(0) & numToByte(255) & "
          "numToByte(0) & numToByte(255) & numToByte(0) into tRow\n"
          "  set the imageData of image \"P\" to tRow & tRow\n"
          "  hide image \"P\"\n"
          "  create graphic \"G\"\n"
          "  set the style of graphic \"G\" to \"rectangle\"\n"
          "  set the filled of graphic \"G\" to true\n"
          "  set the lineSize of graphic \"G\" to 0\n"
          "  set the backColor of graphic \"G\" to \"255,255,255\"\n"
          "  set the backPattern of graphic \"G\" to the id of image \"P\"\n"
          "  repeat for each item tLeft in \"11,12\"\n"
          "    set the rect of graphic \"G\" to tLeft,10,tLeft+50,60\n"
          "    export snapshot from this card to tShot as raw argb\n"
          "    put tLeft & \":\" into tLine\n"
          "    repeat with x = 20 to 21\n"
          "      put (30 * the width of this card + x) * 4 into tOff\n"
          "      put \" \" & byteToNum(byte tOff+2 of tShot) & \",\" & byteToNum(byte tOff+3 of "
          "tShot) & \",\" & byteToNum(byte tOff+4 of tShot) after tLine\n"
          "    end repeat\n"
          "    put tLine into msg\n"
          "  end repeat\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Column 20 is the graphic's 9th (left 11) or 8th (left 12) column.
  ExpectLines(run,
              "11: 0,255,0 255,0,0\n"
              "12: 255,0,0 0,255,0\n");
}

// Builds the graphic through the engine's classes instead of a script, so the properties that the
// packed program prints must have travelled through the stack file. The engine is used in this
// process only between QdSInitialize and QdSFinalize; after that the test handles just the saved
// file, the installer and its output.
TEST(GraphicStackProgramTest, AStackFileWithAGraphicLoads) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdControlsLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "shapes.quv", installer = work / "setup";
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Shapes");
  stack->setScriptRef(
      Native("on openStack\n"
             "  put \"style:\" && the style of graphic \"Arrow\" && the endArrow of graphic "
             "\"Arrow\" into msg\n"
             "  put \"points:\" && line 2 of the points of graphic \"Arrow\" into msg\n"
             "  put \"label:\" && the label of graphic \"Arrow\" into msg\n"
             "  put \"gradient:\" && the strokeGradient[\"to\"] of graphic \"Arrow\" into msg\n"
             "end openStack\n"));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 300, 200};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  QdGraphic *graphic = new QdGraphic;
  graphic->id = stack->allocateObjectId();
  graphic->setNameFromCString("Arrow");
  // The style shares the flags word with other settings. Its bits are cleared first, as the line
  // style would otherwise be mixed with the bits of the style already there; the other flags stay
  // as they are.
  graphic->flags = (graphic->flags & ~kQdGraphicFlagStyle) | kQdGraphicStyleLine;
  graphic->setFlag(true, kQdGraphicFlagEndArrow);
  graphic->points = {{20, 20}, {120, 60}};
  graphic->label = Native("tip");
  // The points are assigned directly to the member, so the rectangle has to be worked out from
  // them here, once the style, arrow and points are in place.
  graphic->recomputeRectangle();
  // The default gradient is laid out in the rectangle given here, not in the graphic's own, whose
  // points span 100 by 40. For 80 by 40 its "to" point is 70,20, halfway down, which is the value
  // the script must print.
  graphic->strokeGradient = QdGradientFillCreateDefault({0, 0, 80, 40});
  stack->appendControl(graphic);
  // The card refers to the graphic by id, so the id must have been allocated before this call.
  card->appendEntry(graphic->id);
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion8000, &message),
            kQdIoStatusNormal);
  delete stack;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("style: line true\n"
                            "points: 120,60\n"
                            "label: tip\n"
                            "gradient: 70,20\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
