/*
 * Builds the optimizer window: the file list, the append button, the tileset view, the two size
 * fields, the progress line and the three job buttons. It then loads the tileset file and lays
 * everything out. Every file load goes through LoadText or LoadImage, which route completion to
 * one member handler and every failure kind to one error handler. A refused picture extension is
 * reported through the same error path. OnError ends any job through StopJob with the event's
 * text.
 */
#include "optimizer/Main.h"

#include "optimizer/TileSizeRecord.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/net/Loader.h"
#include "platform/net/URLLoader.h"

using namespace pav;

std::shared_ptr<const std::vector<uint32_t>> Main::crcTable;
bool Main::crcTableComputed = false;

// With no accessor, OwnStage falls back to stage().
Main::Main() : Main(nullptr)
{
}

Main::Main(StageAccessor stageAccessor) : m_stageAccessor(stageAccessor)
{
    m_tileSetFileName = "optimizedTileset.png";
    // OnInit's final OnResize(nullptr) gives the first layout; later resizes come through this
    // listener.
    OwnStage()->addEventListener(Event::RESIZE, Listener(this, &Main::OnResize));
    OnInit(nullptr);
}

StagePtr Main::OwnStage() const
{
    return m_stageAccessor ? m_stageAccessor() : stage();
}

void Main::OnInit(Event*)
{
    m_currentFilePath = WorkingFolder();

    m_selectedFiles.clear();
    m_loadingFiles.clear();

    m_inputFilesSelection = std::make_shared<Sprite>();
    m_inputFilesSelection->setButtonMode(true);
    m_inputFilesSelection->setUseHandCursor(true);
    addChild(m_inputFilesSelection);

    m_font = Assets::getFont("assets/DroidSans.ttf");
    m_defaultTextFormat
        = TextFormat(m_font ? std::optional<std::string>(m_font->fontName) : std::nullopt, 12, 0xFF000000u, false,
                     false, false, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0);

    // CreateTextField dereferences m_defaultTextFormat, so the format has to be set above before
    // any field is created.
    m_inputFiles = CreateTextField();
    m_inputFiles->addEventListener(MouseEvent::CLICK, Listener(this, &Main::OnSelectFile));
    m_inputFiles->setBorder(true);
    UpdateInputFiles();
    addChild(m_inputFiles);

    m_addUniqueTilesButton = std::make_shared<Sprite>();
    m_addUniqueTilesButton->addEventListener(MouseEvent::CLICK, Listener(this, &Main::OnAppendTilesClick));
    m_addUniqueTilesButton->setButtonMode(true);
    m_addUniqueTilesButton->setUseHandCursor(true);
    m_appendTilesLabel = CreateTextField();
    m_appendTilesLabel->setText("Append unique tiles");
    m_appendTilesLabel->setMouseEnabled(false);
    m_addUniqueTilesButton->addChild(m_appendTilesLabel);
    addChild(m_addUniqueTilesButton);

    m_uniqueTiles = std::make_shared<Sprite>();
    m_uniqueTiles->addEventListener(MouseEvent::CLICK, Listener(this, &Main::OnTilesClick));
    addChild(m_uniqueTiles);

    m_tileSizeLabel = CreateLabel("Tile size");
    m_tileSizeField = CreateNumberField("40");
    m_tileWidthLabel = CreateLabel("Tileset Width");
    m_tileSetWidthField = CreateNumberField("1000");
    m_progressLabel = CreateLabel("");

    // The progress line exists now, so a failed load can be reported on it.
    LoadImage(m_tileSetFileName, &Main::OnTileSetLoaded, &Main::OnError);
    // The load has ended by the time LoadImage returns, so m_uniqueTilesBmp is set here only when
    // the tileset file loaded and decoded.
    RememberTilesetFile(m_uniqueTilesBmp != nullptr);

    m_saveButton = CreateButton("Save unique tiles", &Main::OnSaveTilesClick);
    m_saveCSVButton = CreateButton("Create csv for maps", &Main::OnCreateCSVFiles);
    m_convertCSVButton = CreateButton("Convert csv between tilesets", &Main::OnConvertCSVFiles);

    // Called once more by hand so that the controls created above get their positions before any
    // resize event arrives.
    OnResize(nullptr);
}

TextFieldPtr Main::CreateLabel(const std::string& text)
{
    auto label = CreateTextField();
    label->setText(text);
    addChild(label);
    return label;
}

TextFieldPtr Main::CreateNumberField(const std::string& text)
{
    auto field = CreateTextField();
    field->setBorder(true);
    field->setText(text);
    field->selectable = true;
    field->setType(TextFieldType::INPUT);
    addChild(field);
    return field;
}

// The label ignores the mouse, so a click on the text reaches the button sprite and its listener.
SpritePtr Main::CreateButton(const std::string& label, void (Main::*onClick)(Event*))
{
    auto button = std::make_shared<Sprite>();
    button->addEventListener(MouseEvent::CLICK, Listener(this, onClick));
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    auto text = CreateTextField();
    text->setText(label);
    text->setMouseEnabled(false);
    button->addChild(text);
    addChild(button);
    return button;
}

TextFieldPtr Main::CreateTextField()
{
    auto field = std::make_shared<TextField>();
    field->embedFonts = true;
    field->setDefaultTextFormat(*m_defaultTextFormat);
    field->multiline = true;
    field->background = false;
    field->backgroundColor = 0xFFFFFFFF;
    field->setAutoSize(TextFieldAutoSize::LEFT);
    field->setBorder(false);
    field->wordWrap = false;
    field->setType(TextFieldType::DYNAMIC);
    field->setMouseEnabled(true);
    field->selectable = false;
    field->antiAliasType = AntiAliasType::ADVANCED;
    return field;
}

void Main::OnTilesClick(MouseEvent*)
{
}

// Security, I/O and generic errors all go to the same handler, so a caller tells failures apart
// only by the event's text.
void Main::ListenToLoad(EventDispatcher& load, CompletionHandler onComplete, ErrorHandler onError)
{
    load.addEventListener(Event::COMPLETE, Listener(this, onComplete));
    load.addEventListener(SecurityErrorEvent::SECURITY_ERROR, Listener(this, onError));
    load.addEventListener(IOErrorEvent::IO_ERROR, Listener(this, onError));
    load.addEventListener(ErrorEvent::ERROR, Listener(this, onError));
}

void Main::LoadText(const std::string& name, CompletionHandler onComplete, ErrorHandler onError)
{
    auto loader = std::make_shared<URLLoader>();
    ListenToLoad(*loader, onComplete, onError);
    loader->load(URLRequest(name));
}

void Main::LoadImage(const std::string& name, CompletionHandler onComplete, ErrorHandler onError)
{
    auto loader = std::make_shared<Loader>();
    // The Loader dispatches completion and errors from its contentLoaderInfo, not from itself, so
    // the listeners go there.
    ListenToLoad(*loader->contentLoaderInfo(), onComplete, onError);
    try {
        loader->load(URLRequest(name));
    } catch (const ThrownText& refusal) {
        // The loader refuses an extension before reading anything; report it as a failed load.
        ErrorEvent event(ErrorEvent::ERROR, refusal);
        (this->*onError)(&event);
    }
}

void Main::OnTileSetLoaded(Event* event)
{
    auto* info = dynamic_cast<LoaderInfo*>(event->target);
    // The target is taken to be a LoaderInfo here, since this handler is only registered on one.
    // The tile size comes from the texts the picture file carries and is empty when the file
    // records none.
    m_uniqueTilesBmp = std::dynamic_pointer_cast<Bitmap>(info->content);
    m_tileSetTileSize = recordedTileSize(info->pictureTexts);
    m_uniqueTiles->addChild(m_uniqueTilesBmp);
}

void Main::OnError(ErrorEvent* event)
{
    // A failed load ends whatever job is running, emptying its queue and releasing its image.
    StopJob(event->text);
}
