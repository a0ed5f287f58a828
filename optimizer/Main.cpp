#include "optimizer/Main.h"

#include "optimizer/MainTrace.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/net/Loader.h"
#include "platform/net/URLLoader.h"
#include "platform/sys/FileSystem.h"

using namespace pav;

std::shared_ptr<std::vector<uint32_t>> Main::crcTable;
bool Main::crcTableComputed = false;

Main::Main() : Main(nullptr) {}

Main::Main(StageAccessor stageAccessor) : m_stageAccessor(stageAccessor)
{
    m_tileSetFileName = "optimizedTileset.png";
    OwnStage()->addEventListener(Event::RESIZE, Listener(this, &Main::OnResize));
    OnInit(nullptr);
}

StagePtr Main::OwnStage() const
{
    return m_stageAccessor ? m_stageAccessor() : stage();
}

void Main::OnInit(Event*)
{
    m_currentFilePath = sys::currentDirectory();
    if (!m_currentFilePath.empty() && m_currentFilePath.back() == '/')
        m_currentFilePath.pop_back();

    m_selectedFiles.clear();
    m_loadingFiles.clear();

    m_inputFilesSelection = std::make_shared<Sprite>();
    m_inputFilesSelection->setButtonMode(true);
    m_inputFilesSelection->setUseHandCursor(true);
    addChild(m_inputFilesSelection);

    m_font = Assets::getFont("assets/DroidSans.ttf");
    m_defaultTextFormat = TextFormat(m_font ? std::optional<std::string>(m_font->fontName) : std::nullopt, 12, 0xFF000000u,
                                     false, false, false, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0);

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

    m_tileSizeLabel = CreateTextField();
    m_tileSizeLabel->setText("Tile size");
    addChild(m_tileSizeLabel);

    m_tileSizeField = CreateTextField();
    m_tileSizeField->setBorder(true);
    m_tileSizeField->setText("40");
    m_tileSizeField->selectable = true;
    m_tileSizeField->setType(TextFieldType::INPUT);
    addChild(m_tileSizeField);

    m_tileWidthLabel = CreateTextField();
    m_tileWidthLabel->setText("Tileset Width");
    addChild(m_tileWidthLabel);

    m_tileSetWidthField = CreateTextField();
    m_tileSetWidthField->setBorder(true);
    m_tileSetWidthField->setText("1000");
    m_tileSetWidthField->selectable = true;
    m_tileSetWidthField->setType(TextFieldType::INPUT);
    addChild(m_tileSetWidthField);

    m_progressLabel = CreateTextField();
    m_progressLabel->setText("");
    addChild(m_progressLabel);

    // The progress line exists now, so a failed load can be reported on it.
    LoadImage(m_tileSetFileName, &Main::OnTileSetLoaded, &Main::OnError);
    RememberTilesetFile(m_uniqueTilesBmp != nullptr);

    m_saveButton = CreateButton("Save unique tiles", &Main::OnSaveTilesClick);
    m_saveCSVButton = CreateButton("Create csv for maps", &Main::OnCreateCSVFiles);
    m_convertCSVButton = CreateButton("Convert csv between tilesets", &Main::OnConvertCSVFiles);

    OnResize(nullptr);
}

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

void Main::OnTilesClick(MouseEvent*) {}

void Main::LoadText(const std::string& name, CompletionHandler onComplete, ErrorHandler onError)
{
    auto loader = std::make_shared<URLLoader>();
    loader->addEventListener(Event::COMPLETE, Listener(this, onComplete));
    loader->addEventListener(SecurityErrorEvent::SECURITY_ERROR, Listener(this, onError));
    loader->addEventListener(IOErrorEvent::IO_ERROR, Listener(this, onError));
    loader->addEventListener(ErrorEvent::ERROR, Listener(this, onError));
    loader->load(URLRequest(name));
}

void Main::LoadImage(const std::string& name, CompletionHandler onComplete, ErrorHandler onError)
{
    auto loader = std::make_shared<Loader>();
    const auto& info = loader->contentLoaderInfo();
    info->addEventListener(Event::COMPLETE, Listener(this, onComplete));
    info->addEventListener(SecurityErrorEvent::SECURITY_ERROR, Listener(this, onError));
    info->addEventListener(IOErrorEvent::IO_ERROR, Listener(this, onError));
    info->addEventListener(ErrorEvent::ERROR, Listener(this, onError));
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
    m_uniqueTilesBmp = std::dynamic_pointer_cast<Bitmap>(info->content);
    m_uniqueTiles->addChild(m_uniqueTilesBmp);
}

void Main::OnError(ErrorEvent* event)
{
    StopJob(event->text);
}

void Main::StopJob(const std::string& message)
{
    m_progressLabel->setText("Error: " + message);
    MAIN_TRACE("Error: " + message);
    m_loadingFiles.clear();
    try {
        OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessTiles));
    } catch (const Error&) {
    }
    try {
        OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessCSVCreation));
    } catch (const Error&) {
    }
    if (m_processTiles_bmp) {
        m_processTiles_bmp->dispose();
        m_processTiles_bmp = nullptr;
    }
    // Tiles found by an append that never reached its rebuild are in no tileset: without this
    // the next map would name tiles that the saved tileset lacks.
    if (m_uniqueTilesArray && m_uniqueTilesCutSize > 0 && m_uniqueTilesArray->size() > m_uniqueTilesCutCount) {
        for (size_t i = m_uniqueTilesCutCount; i < m_uniqueTilesArray->size(); ++i)
            (*m_uniqueTilesArray)[i]->dispose();
        m_uniqueTilesArray->resize(m_uniqueTilesCutCount);
        m_uniqueTilesIndex.follow(*m_uniqueTilesArray);
    }
}

bool Main::ReadJobSizes(bool withTileSetWidth)
{
    m_jobTileSize = ReadTileSize();
    m_jobTileSetWidth = ReadTileSetWidth();
    if (m_jobTileSize < 1) {
        StopJob("Tile size must be at least 1");
        return false;
    }
    if (withTileSetWidth && m_jobTileSetWidth < m_jobTileSize) {
        StopJob("Tileset width must be at least the tile size");
        return false;
    }
    return true;
}

int32_t Main::ReadTileSize() const
{
    return parseIntOrZero(m_tileSizeField->text());
}

int32_t Main::ReadTileSetWidth() const
{
    return parseIntOrZero(m_tileSetWidthField->text());
}
