// The deterministic sample universe. Its own generator (SplitMix64) and its own
// integer arithmetic only, so that a seed gives the same securities on every
// compiler and library.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/SampleIndustries.h"
#include "host/Securities.h"
#include "quotes/SplitMix64.h"

namespace Quillon {
namespace Host {
namespace {

using Rng = SplitMix64;

// Zero-pads to width without cutting wider values: Digits(1, 6) gives "000001" and Digits(123, 2)
// gives "123".
std::string Digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// The first n characters of UTF-8 text.
std::string FirstChars(const std::string& s, size_t n) {
  // Steps by the length that each lead byte announces. A last sequence that runs past the end is
  // clamped by the min below, so the result never reads past s.
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    unsigned char c = (unsigned char)s[i];
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  return s.substr(0, std::min(i, s.size()));
}

// ---- fixed securities: the names every terminal user knows ----------------

struct Fixed {
  // Fixed entries are added with this exact code, name and kind.
  const char* code;  // without suffix
  const char* name;
  int kind;
};

// Well-known codes of the fixed stocks; their companies are fictional, named from
// their industry like every other sample company.
struct FixedStock {
  // level2 is matched exactly against SampleIndustries. A name that is not found falls back to
  // industry 0 in IndustryIndex.
  const char* code;    // without suffix
  const char* level2;  // the industry (SampleIndustries)
};

const FixedStock kShanghaiStocks[] = {
    {"600000", "股份制银行"}, {"600004", "航空机场"},     {"600009", "航空机场"},     {"600010", "普钢"},
    {"600011", "电力"},       {"600015", "股份制银行"},   {"600016", "股份制银行"},   {"600018", "港口"},
    {"600019", "普钢"},       {"600028", "炼化及贸易"},   {"600030", "证券"},         {"600031", "工程机械"},
    {"600036", "股份制银行"}, {"600048", "房地产开发"},   {"600050", "通信服务"},     {"600104", "乘用车"},
    {"600276", "化学制药"},   {"600309", "化学原料"},     {"600519", "白酒"},         {"600585", "水泥"},
    {"600887", "饮料乳品"},   {"600900", "电力"},         {"601012", "光伏设备"},     {"601088", "煤炭开采"},
    {"601166", "股份制银行"}, {"601288", "国有大型银行"}, {"601318", "保险"},         {"601398", "国有大型银行"},
    {"601628", "保险"},       {"601857", "炼化及贸易"},   {"601988", "国有大型银行"}, {"603259", "医疗服务"},
    {"603288", "调味发酵品"}, {"688012", "半导体"},       {"688111", "软件开发"},     {"688599", "光伏设备"},
    {"688981", "半导体"},
};

const FixedStock kShenzhenStocks[] = {
    {"000001", "股份制银行"}, {"000002", "房地产开发"}, {"000063", "通信设备"},   {"000333", "白色家电"},
    {"000568", "白酒"},       {"000651", "白色家电"},   {"000725", "光学光电子"}, {"000858", "白酒"},
    {"002027", "广告营销"},   {"002142", "城商行"},     {"002415", "计算机设备"}, {"002594", "乘用车"},
    {"002714", "养殖业"},     {"300014", "电池"},       {"300015", "医疗服务"},   {"300059", "证券"},
    {"300124", "自动化设备"}, {"300750", "电池"},       {"300760", "医疗器械"},   {"301269", "软件开发"},
};

const FixedStock kHongKongStocks[] = {
    {"00001", "多元金融"},   {"00002", "电力"},       {"00003", "燃气"},         {"00005", "股份制银行"},
    {"00011", "股份制银行"}, {"00016", "房地产开发"}, {"00175", "乘用车"},       {"00388", "多元金融"},
    {"00700", "游戏"},       {"00883", "炼化及贸易"}, {"00939", "国有大型银行"}, {"00941", "通信服务"},
    {"01211", "乘用车"},     {"01299", "保险"},       {"01398", "国有大型银行"}, {"01810", "消费电子"},
    {"02020", "服装家纺"},   {"02318", "保险"},       {"03690", "互联网电商"},   {"09988", "互联网电商"},
};

const FixedStock kUnitedStatesStocks[] = {
    {"AAPL", "消费电子"}, {"MSFT", "软件开发"}, {"NVDA", "半导体"},     {"AMZN", "互联网电商"}, {"GOOGL", "广告营销"},
    {"GOOG", "广告营销"}, {"META", "广告营销"}, {"TSLA", "乘用车"},     {"JPM", "股份制银行"},  {"V", "多元金融"},
    {"JNJ", "化学制药"},  {"WMT", "一般零售"},  {"BABA", "互联网电商"}, {"JD", "互联网电商"},   {"PDD", "互联网电商"},
    {"BIDU", "广告营销"}, {"NTES", "游戏"},     {"NIO", "乘用车"},      {"LI", "乘用车"},       {"XPEV", "乘用车"},
    {"TSM", "半导体"},    {"AMD", "半导体"},    {"INTC", "半导体"},     {"NFLX", "影视院线"},   {"KO", "饮料乳品"},
    {"PEP", "饮料乳品"},  {"DIS", "影视院线"},  {"BA", "航空装备"},     {"IBM", "IT服务"},      {"ORCL", "软件开发"},
};

// Codes are only unique within a table, so "000001" can be used here, in kShenzhenStocks and in
// kOpenFunds at once.
const Fixed kShanghai[] = {
    {"000001", "上证指数", kKindIndex},   {"000002", "A股指数", kKindIndex},    {"000003", "B股指数", kKindIndex},
    {"000009", "上证380", kKindIndex},    {"000010", "上证180", kKindIndex},    {"000015", "红利指数", kKindIndex},
    {"000016", "上证50", kKindIndex},     {"000018", "180金融", kKindIndex},    {"000043", "超大盘", kKindIndex},
    {"000044", "上证中盘", kKindIndex},   {"000132", "上证100", kKindIndex},    {"000133", "上证150", kKindIndex},
    {"000300", "沪深300", kKindIndex},    {"000688", "科创50", kKindIndex},     {"000852", "中证1000", kKindIndex},
    {"000905", "中证500", kKindIndex},    {"000906", "中证800", kKindIndex},    {"019536", "16国债08", kKindBond},
    {"501018", "南方原油LOF", kKindFund}, {"510050", "上证50ETF", kKindFund},   {"510300", "沪深300ETF", kKindFund},
    {"510500", "中证500ETF", kKindFund},  {"512480", "半导体ETF", kKindFund},   {"512610", "医药卫生ETF", kKindFund},
    {"512690", "酒ETF", kKindFund},       {"512880", "证券ETF", kKindFund},     {"513050", "中概互联网ETF", kKindFund},
    {"513100", "纳指ETF", kKindFund},     {"515030", "新能源车ETF", kKindFund}, {"518880", "黄金ETF", kKindFund},
    {"588000", "科创50ETF", kKindFund},
};

const Fixed kShenzhen[] = {
    {"399001", "深证成指", kKindIndex},   {"399004", "深证100R", kKindIndex},   {"399005", "中小100", kKindIndex},
    {"399006", "创业板指", kKindIndex},   {"399007", "深证300", kKindIndex},    {"399008", "中小300", kKindIndex},
    {"399102", "创业板综", kKindIndex},   {"399106", "深证综指", kKindIndex},   {"399303", "国证2000", kKindIndex},
    {"399324", "深证红利", kKindIndex},   {"399330", "深证100", kKindIndex},    {"399550", "央视50", kKindIndex},
    {"399673", "创业板50", kKindIndex},   {"159915", "创业板ETF", kKindFund},   {"159919", "沪深300ETF嘉实", kKindFund},
    {"159920", "恒生ETF", kKindFund},     {"159949", "创业板50ETF", kKindFund}, {"159995", "芯片ETF", kKindFund},
    {"161725", "招商白酒LOF", kKindFund},
};

const Fixed kThirdBoard[] = {
    {"899001", "三板成指", kKindIndex},
    {"899002", "三板做市", kKindIndex},
};

const Fixed kOpenFunds[] = {
    {"000001", "华夏成长混合", kKindFund},         {"000083", "汇添富消费行业混合", kKindFund},
    {"005827", "易方达蓝筹精选混合", kKindFund},   {"110011", "易方达优质精选混合", kKindFund},
    {"110022", "易方达消费行业股票", kKindFund},   {"163406", "兴全合润混合A", kKindFund},
    {"260108", "景顺长城新兴成长混合", kKindFund}, {"519674", "银河创新成长混合A", kKindFund},
};

const Fixed kUnitedStates[] = {
    {"DJI", "道琼斯工业平均指数", kKindIndex},
    {"IXIC", "纳斯达克综合指数", kKindIndex},
    {"SPX", "标普500指数", kKindIndex},
};

const Fixed kHongKong[] = {
    {"HSI", "恒生指数", kKindIndex},
    {"HSCEI", "恒生中国企业指数", kKindIndex},
    {"HSTECH", "恒生科技指数", kKindIndex},
    {"HSCCI", "恒生香港中资企业指数", kKindIndex},
};

const Fixed kForex[] = {
    {"USDCNY", "美元兑人民币", kKindForex},
    {"EURCNY", "欧元兑人民币", kKindForex},
    {"100JPYCNY", "100日元兑人民币", kKindForex},
    {"HKDCNY", "港元兑人民币", kKindForex},
    {"GBPCNY", "英镑兑人民币", kKindForex},
    {"AUDCNY", "澳元兑人民币", kKindForex},
    {"CADCNY", "加元兑人民币", kKindForex},
    {"CHFCNY", "瑞士法郎兑人民币", kKindForex},
    {"SGDCNY", "新加坡元兑人民币", kKindForex},
    {"USDCNH", "美元兑离岸人民币", kKindForex},
    {"EURUSD", "欧元兑美元", kKindForex},
    {"GBPUSD", "英镑兑美元", kKindForex},
    {"USDJPY", "美元兑日元", kKindForex},
    {"AUDUSD", "澳元兑美元", kKindForex},
    {"USDCHF", "美元兑瑞士法郎", kKindForex},
    {"USDCAD", "美元兑加元", kKindForex},
    {"NZDUSD", "纽元兑美元", kKindForex},
    {"USDHKD", "美元兑港元", kKindForex},
    {"EURJPY", "欧元兑日元", kKindForex},
    {"EURGBP", "欧元兑英镑", kKindForex},
    {"USDX", "美元指数", kKindForex},
};

// These carry kKindUnknown, so GetStockAttribute reports them as having no attributes.
const Fixed kMacro[] = {
    {"M0000612", "CPI:当月同比", kKindUnknown},
    {"M0001227", "PPI:全部工业品:当月同比", kKindUnknown},
    {"M0039354", "GDP:不变价:当季同比", kKindUnknown},
    {"M0001385", "M2:同比", kKindUnknown},
    {"M0001383", "M1:同比", kKindUnknown},
    {"M5525763", "社会融资规模:当月值", kKindUnknown},
    {"M0017126", "制造业PMI", kKindUnknown},
    {"M0017127", "非制造业PMI:商务活动", kKindUnknown},
    {"M0000545", "工业增加值:当月同比", kKindUnknown},
    {"M0001428", "社会消费品零售总额:当月同比", kKindUnknown},
    {"M0000273", "固定资产投资完成额:累计同比", kKindUnknown},
    {"M0000607", "出口金额:当月同比", kKindUnknown},
    {"M0000609", "进口金额:当月同比", kKindUnknown},
    {"M0061644", "城镇调查失业率", kKindUnknown},
    {"M0009808", "外汇储备", kKindUnknown},
    {"M0041653", "贷款市场报价利率(LPR):1年", kKindUnknown},
    {"M0096870", "贷款市场报价利率(LPR):5年", kKindUnknown},
    {"M0017138", "财新中国制造业PMI", kKindUnknown},
    {"M0000705", "居民消费价格指数:食品", kKindUnknown},
    {"M0043410", "70个大中城市新建商品住宅价格指数:当月同比", kKindUnknown},
};

const Fixed kCsiIndexes[] = {
    {"000985", "中证全指", kKindIndex},
    {"930050", "中证A50", kKindIndex},
    {"932000", "中证2000", kKindIndex},
    {"930997", "中证新能源汽车指数", kKindIndex},
    {"931071", "中证人工智能主题指数", kKindIndex},
    {"H30184", "中证全指半导体指数", kKindIndex},
    {"H30533", "中证海外中国互联网指数", kKindIndex},
    {"399986", "中证银行指数", kKindIndex},
    {"399975", "中证全指证券公司指数", kKindIndex},
    {"000932", "中证主要消费指数", kKindIndex},
    {"000933", "中证医药卫生指数", kKindIndex},
    {"930708", "中证有色金属指数", kKindIndex},
    {"399989", "中证医疗指数", kKindIndex},
    {"000922", "中证红利指数", kKindIndex},
    {"931079", "中证5G通信主题指数", kKindIndex},
};

const Fixed kGold[] = {
    {"AU9999", "黄金9999", kKindSpot}, {"AU9995", "黄金9995", kKindSpot},        {"AU100G", "黄金100克", kKindSpot},
    {"AUTD", "黄金T+D", kKindSpot},    {"MAUTD", "迷你黄金T+D", kKindSpot},      {"AGTD", "白银T+D", kKindSpot},
    {"AG9999", "白银9999", kKindSpot}, {"PT9995", "铂金9995", kKindSpot},        {"AUTN1", "黄金T+N1", kKindSpot},
    {"AUTN2", "黄金T+N2", kKindSpot},  {"IAU9999", "国际板黄金9999", kKindSpot}, {"NYAUTN06", "纽约金T+N06", kKindSpot},
};

// ---- futures: product and contract month ---------------------------------

struct Product {
  const char* code;
  const char* name;
};

const Product kFinancialFutures[] = {
    {"IF", "沪深300股指"}, {"IC", "中证500股指"}, {"IH", "上证50股指"}, {"IM", "中证1000股指"}};
const Product kBondFutures[] = {
    {"TS", "二年期国债"}, {"TF", "五年期国债"}, {"T", "十年期国债"}, {"TL", "三十年期国债"}};
const Product kShanghaiFutures[] = {{"cu", "沪铜"},   {"al", "沪铝"},     {"zn", "沪锌"},   {"pb", "沪铅"},
                                    {"ni", "沪镍"},   {"sn", "沪锡"},     {"au", "沪金"},   {"ag", "沪银"},
                                    {"rb", "螺纹钢"}, {"hc", "热轧卷板"}, {"ss", "不锈钢"}, {"ru", "橡胶"},
                                    {"bu", "沥青"},   {"fu", "燃料油"},   {"sp", "纸浆"},   {"sc", "原油"}};
const Product kDalianFutures[] = {{"m", "豆粕"},    {"y", "豆油"},    {"a", "豆一"},      {"b", "豆二"},
                                  {"p", "棕榈油"},  {"c", "玉米"},    {"cs", "玉米淀粉"}, {"i", "铁矿石"},
                                  {"j", "焦炭"},    {"jm", "焦煤"},   {"l", "塑料"},      {"v", "PVC"},
                                  {"pp", "聚丙烯"}, {"eg", "乙二醇"}, {"jd", "鸡蛋"},     {"lh", "生猪"}};
const Product kZhengzhouFutures[] = {{"SR", "白糖"}, {"CF", "棉花"}, {"TA", "PTA"},  {"MA", "甲醇"}, {"FG", "玻璃"},
                                     {"RM", "菜粕"}, {"OI", "菜油"}, {"AP", "苹果"}, {"SA", "纯碱"}, {"UR", "尿素"},
                                     {"CJ", "红枣"}, {"PF", "短纤"}, {"SF", "硅铁"}, {"SM", "锰硅"}, {"PK", "花生"}};
// AddFutures appends these numbers to the product code. The Zhengzhou products keep only the last
// three digits, so 2507 gives "SR507", while the name keeps all four.
const int kIndexFutureMonths[] = {2506, 2507, 2509, 2512};
const int kBondFutureMonths[] = {2509, 2512, 2603};
const int kCommodityMonths[] = {2507, 2509, 2511, 2601};

// ---- name pools -----------------------------------------------------------

const char* const kUsSyllables[] = {"阿", "贝", "卡", "德", "艾", "弗", "格", "霍", "伊", "杰", "凯", "莱",
                                    "麦", "诺", "欧", "帕", "瑞", "斯", "泰", "维", "沃", "克", "亚", "泽",
                                    "安", "博", "康", "林", "马", "尼", "普", "森", "特", "威", "西", "因"};
// Endings of Hong Kong company names after the industry word.
const char* const kHongKongSuffixes[] = {"", "", "控股", "集团", "国际"};
const char* const kThemes[] = {
    "医疗",   "证券",     "银行",         "军工",    "光伏",     "芯片",     "5G",      "半导体",   "新能源",
    "煤炭",   "有色金属", "消费",         "家电",    "汽车",     "钢铁",     "传媒",    "游戏",     "人工智能",
    "机器人", "云计算",   "大数据",       "通信",    "电力",     "稀土",     "化工",    "建材",     "地产",
    "畜牧",   "农业",     "食品饮料",     "红利",    "央企",     "国企改革", "科创100", "中证A500", "中证2000",
    "创业板", "恒生科技", "港股通互联网", "日经225", "标普500",  "德国DAX",  "黄金股",  "储能",     "电池",
    "旅游",   "基建",     "物流",         "疫苗",    "生物医药", "中药",     "创新药",  "证券保险", "金融科技",
    "信创",   "数据",     "医疗器械",     "卫星",    "低空经济",
};
const char* const kFundCompanies[] = {"华夏", "易方达", "南方",   "嘉实", "广发", "华宝", "国泰", "富国",
                                      "天弘", "鹏华",   "汇添富", "招商", "博时", "银华", "华安", "平安",
                                      "工银", "景顺",   "中欧",   "兴全", "交银", "建信", "大成", "万家"};
const char* const kEquityStyles[] = {"成长",     "价值精选", "消费升级", "医疗健康", "新能源产业",
                                     "科技创新", "优选",     "红利",     "均衡配置", "蓝筹",
                                     "精选",     "产业升级", "量化",     "高端制造", "先进制造",
                                     "数字经济", "创新驱动", "核心资产", "品质生活", "内需增长"};
const char* const kEquityClasses[] = {"混合A", "混合C", "股票A", "股票C"};
const char* const kBondStyles[] = {"双债增强", "纯债", "短债", "可转债", "信用债", "中短债", "利率债", "稳健收益"};
const char* const kBondClasses[] = {"债券A", "债券C"};

// ---- the builder ----------------------------------------------------------

class Universe {
 public:
  // The whole universe comes from this single generator, so a seed fixes every later draw. Adding,
  // removing or reordering any draw changes all the securities that follow it.
  explicit Universe(unsigned seed) : rng_(0xC0DE5EEDULL ^ ((uint64_t)seed << 17) ^ seed) {}

  // A code already in the table is refused. The pending industry is dropped in that case too, so
  // it cannot attach to a later code. Ids are assigned only after BuildUniverse sorts the records.
  bool Add(int table, const std::string& bare, const std::string& name, int market, int kind) {
    if (!codes_[table].insert(bare).second) {
      pendingIndustry_ = -1;
      return false;
    }
    SecurityRecord r;
    r.code = bare + "." + kMarketTableSuffix[table];
    r.name = name;
    r.market = market;
    r.kind = kind;
    r.table = table;
    // The industry is recorded under the full code with its suffix, only when a name generator set
    // one just before this call.
    if (pendingIndustry_ >= 0) industries_[r.code] = pendingIndustry_;
    pendingIndustry_ = -1;
    out_.push_back(r);
    return true;
  }
  // Fixed stocks: fictional companies of the given industry under well-known codes.
  template <size_t N>
  void AddFixedStocks(int table, const FixedStock (&items)[N], int market, unsigned board) {
    // The name is drawn before Add, and pendingIndustry_ is set right before Add, so each code
    // gets the industry of its own name.
    for (const FixedStock& f : items) {
      int industry = IndustryIndex(f.level2);
      std::string name = CompanyName(industry, board);
      pendingIndustry_ = industry;
      Add(table, f.code, name, market, kKindStock);
    }
  }
  static int IndustryIndex(const std::string& level2) {
    // A linear search. An unknown industry gives 0.
    const auto& all = SampleIndustries();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].level2 == level2) return (int)i;
    return 0;
  }
  // An industry for a new company of the board, by the industries' weights.
  int PickIndustry(unsigned board) {
    // A weighted draw over the industries of the board. With weights 3 and 5, total is 8. A draw
    // of 4 fails the first (4 < 3 is false), leaves r = 1, and picks the second.
    const auto& all = SampleIndustries();
    int total = 0;
    for (const auto& i : all)
      if (i.boards & board) total += i.weight;
    int r = (int)rng_.Below((uint32_t)total);
    for (size_t k = 0; k < all.size(); ++k) {
      if (!(all[k].boards & board)) continue;
      if (r < all[k].weight) return (int)k;
      r -= all[k].weight;
    }
    return 0;
  }
  // A fictional company name of the industry in the style of the board.
  std::string CompanyName(int industry, unsigned board) {
    // US names are two or three syllables plus a tail of the industry. Other boards use a head
    // plus a tail. Hong Kong may add a suffix, and two of its five suffixes are empty.
    const SampleIndustry& ind = SampleIndustries()[(size_t)industry];
    const auto& heads = SampleNameHeads();
    return UniqueName([&] {
      const std::string& tail = ind.tails[rng_.Below((uint32_t)ind.tails.size())];
      if (board == kBoardUS) {
        std::string n;
        int syllables = rng_.Range(2, 3);
        for (int i = 0; i < syllables; ++i) n += rng_.Pick(kUsSyllables);
        return n + tail;
      }
      std::string n = heads[rng_.Below((uint32_t)heads.size())] + tail;
      if (board == kBoardHongKong) n += rng_.Pick(kHongKongSuffixes);
      return n;
    });
  }
  // Names of new stocks of a board; each records the company's industry for the
  // code it is added under.
  std::string NewCompany(unsigned board) {
    // The pending industry is consumed by the next Add. AddRange calls name() right before Add, so
    // the pairing holds there.
    int industry = PickIndustry(board);
    std::string n = CompanyName(industry, board);
    pendingIndustry_ = industry;
    return n;
  }
  std::map<std::string, int>& industries() { return industries_; }
  template <size_t N>
  void AddFixed(int table, const Fixed (&items)[N], int market) {
    for (const Fixed& f : items) {
      Add(table, f.code, f.name, market, f.kind);
      names_.insert(f.name);
    }
  }
  bool Taken(int table, const std::string& bare) const { return codes_[table].count(bare) != 0; }

  // A name not used yet, made by make(); after many collisions the last try is
  // numbered so that generation always ends.
  template <class Make>
  std::string UniqueName(Make make) {
    // After 200 collisions, fresh names are numbered 2, 3 and so on until one is free, so the loop
    // always ends.
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::string n = make();
      if (names_.insert(n).second) return n;
    }
    for (int k = 2;; ++k) {
      std::string n = make() + std::to_string(k);
      if (names_.insert(n).second) return n;
    }
  }

  // count new codes of a table, drawn from [lo, hi] and formatted with width digits.
  template <class Name>
  void AddRange(int table, int lo, int hi, int width, int count, int market, int kind, Name name) {
    // The guard stops after count * 50 draws, so a range with few free codes yields fewer than
    // count securities. name() runs only once a code is free, so no name is used up by a code
    // collision.
    int added = 0;
    for (int guard = 0; added < count && guard < count * 50; ++guard) {
      std::string bare = Digits(rng_.Range(lo, hi), width);
      if (Taken(table, bare)) continue;
      Add(table, bare, name(), market, kind);
      ++added;
    }
  }

  // A main-board stock now and then under special treatment.
  std::string MainBoardName() {
    // About 2 in 100 main-board names get a special-treatment prefix, split evenly between "*ST"
    // and "ST".
    std::string n = NewCompany(kBoardMain);
    if (rng_.Percent(2)) return (rng_.Percent(50) ? "*ST" : "ST") + n;
    return n;
  }
  std::string StarName() {
    std::string n = NewCompany(kBoardStar);
    // About 8 in 100 STAR names get "-U".
    return rng_.Percent(8) ? n + "-U" : n;
  }
  // A convertible bond named after a stock of the same exchange.
  std::string ConvertibleName(int table) {
    // Picks a random stock of the same table and strips a leading "*ST" or "ST". The bond is named
    // from the first two characters of what remains. Called only after every stock range of the
    // table, because RandomStock caches its stock list on the first call.
    return UniqueName([this, table] {
      const SecurityRecord& s = RandomStock(table);
      std::string base = s.name;
      if (base.compare(0, 3, "*ST") == 0) base = base.substr(3);
      if (base.compare(0, 2, "ST") == 0) base = base.substr(2);
      return FirstChars(base, 2) + "转债";
    });
  }
  const SecurityRecord& RandomStock(int table) {
    // The cache is built once per table, so stocks added after the first call are never chosen.
    std::vector<size_t>& idx = stockIndex_[table];
    if (idx.empty()) {
      for (size_t i = 0; i < out_.size(); ++i)
        if (out_[i].table == table && out_[i].kind == kKindStock) idx.push_back(i);
    }
    return out_[idx[rng_.Below((uint32_t)idx.size())]];
  }
  std::string EtfName() {
    // The plain theme name is tried first. If it is taken, the retries vary only the company
    // appended to it.
    std::string theme = rng_.Pick(kThemes);
    std::string plain = theme + "ETF";
    if (names_.insert(plain).second) return plain;
    return UniqueName([&] { return plain + rng_.Pick(kFundCompanies); });
  }
  std::string LofName() {
    return UniqueName([this] { return Two(kFundCompanies, kThemes) + "LOF"; });
  }
  std::string OpenFundName() {
    return UniqueName([this] {
      std::string n = rng_.Pick(kFundCompanies);
      if (rng_.Percent(30)) return n + Two(kBondStyles, kBondClasses);
      return n + Two(kEquityStyles, kEquityClasses);
    });
  }
  std::string HongKongName() {
    std::string n = NewCompany(kBoardHongKong);
    // r below 3 gives "-W", 3 to 4 gives "-S", and 5 gives "-B", so 6 in 100 names get a suffix.
    int r = (int)rng_.Below(100);
    if (r < 3)
      n += "-W";
    else if (r < 5)
      n += "-S";
    else if (r < 6)
      n += "-B";
    return n;
  }
  std::string Ticker() {
    // Two to four capital letters.
    int len = rng_.Range(2, 4);
    std::string t;
    for (int i = 0; i < len; ++i) t += (char)('A' + rng_.Below(26));
    return t;
  }
  std::string ThemeIndexName() {
    return UniqueName([this] { return std::string("中证") + rng_.Pick(kThemes) + "主题指数"; });
  }

  // One pick from each pool, in this order (the operands of + are unsequenced).
  template <size_t N, size_t M>
  std::string Two(const char* const (&first)[N], const char* const (&second)[M]) {
    std::string s = rng_.Pick(first);
    s += rng_.Pick(second);
    return s;
  }

  Rng& rng() { return rng_; }
  std::vector<SecurityRecord>& out() { return out_; }

 private:
  Rng rng_;
  std::vector<SecurityRecord> out_;
  // Codes are checked per table, while names are unique across the whole universe.
  std::set<std::string> codes_[kMarketTableCount];
  std::set<std::string> names_;
  std::vector<size_t> stockIndex_[kMarketTableCount];
  std::map<std::string, int> industries_;
  // Set by a name generator and consumed or dropped by the next Add. -1 means none.
  int pendingIndustry_ = -1;
};

void AddFutures(Universe& u, int table, const Product* products, size_t n, const int* months, size_t m,
                bool threeDigitMonth) {
  // Adds every product in every month. Add ignores codes that are already taken. All futures use
  // kQuoteMarketOther and kKindFutures.
  for (size_t p = 0; p < n; ++p)
    for (size_t k = 0; k < m; ++k) {
      int month = threeDigitMonth ? months[k] % 1000 : months[k];
      std::string code = products[p].code + std::to_string(month);
      u.Add(table, code, std::string(products[p].name) + std::to_string(months[k]), kQuoteMarketOther, kKindFutures);
    }
}

template <size_t N>
void AddProducts(Universe& u, int table, const Product (&products)[N], const int* months, size_t m,
                 bool threeDigitMonth = false) {
  AddFutures(u, table, products, N, months, m, threeDigitMonth);
}

}  // namespace

namespace {

std::vector<SecurityRecord> BuildUniverse(unsigned seed, std::map<std::string, int>* industries) {
  Universe u(seed);
  Rng& rng = u.rng();
  // These table indexes are used for the rest of the build. Add appends kMarketTableSuffix[table]
  // to each code.
  const int SH = 0, SZ = 1, ST = 2, OF = 3, US = 4, HK = 5, FE = 6, IB = 7, CF = 8, SHF = 9, DC = 10, CZ = 11, MI = 12,
            CI = 13, GD = 14;

  // Fixed stocks come first, so their codes are taken before the random ranges, which skip taken
  // codes.
  u.AddFixedStocks(SH, kShanghaiStocks, kQuoteMarketChina, kBoardMain);
  u.AddFixedStocks(SZ, kShenzhenStocks, kQuoteMarketChina, kBoardMain);
  u.AddFixedStocks(US, kUnitedStatesStocks, kQuoteMarketUS, kBoardUS);
  u.AddFixedStocks(HK, kHongKongStocks, kQuoteMarketHongKong, kBoardHongKong);
  u.AddFixed(SH, kShanghai, kQuoteMarketChina);
  u.AddFixed(SZ, kShenzhen, kQuoteMarketChina);
  u.AddFixed(ST, kThirdBoard, kQuoteMarketThirdBoard);
  u.AddFixed(OF, kOpenFunds, kQuoteMarketChina);
  u.AddFixed(US, kUnitedStates, kQuoteMarketUS);
  u.AddFixed(HK, kHongKong, kQuoteMarketHongKong);
  u.AddFixed(FE, kForex, kQuoteMarketOther);
  u.AddFixed(MI, kMacro, kQuoteMarketOther);
  u.AddFixed(CI, kCsiIndexes, kQuoteMarketChina);
  u.AddFixed(GD, kGold, kQuoteMarketOther);

  // These wrappers let AddRange call the board's name generator, which also records the industry.
  auto mainName = [&] { return u.MainBoardName(); };
  auto starName = [&] { return u.StarName(); };
  auto chiNextName = [&] { return u.NewCompany(kBoardChiNext); };
  auto thirdName = [&] { return u.NewCompany(kBoardThird); };

  // Shanghai A shares and the STAR market.
  u.AddRange(SH, 600000, 600999, 6, 480, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SH, 601000, 601999, 6, 200, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SH, 603000, 603999, 6, 380, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SH, 605000, 605599, 6, 80, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SH, 688001, 688799, 6, 400, kQuoteMarketChina, kKindStock, starName);
  // Shenzhen main board and ChiNext.
  u.AddRange(SZ, 1, 999, 6, 380, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SZ, 1200, 1399, 6, 50, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SZ, 2001, 2999, 6, 560, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SZ, 3000, 3043, 6, 30, kQuoteMarketChina, kKindStock, mainName);
  u.AddRange(SZ, 300001, 300999, 6, 520, kQuoteMarketChina, kKindStock, chiNextName);
  u.AddRange(SZ, 301001, 301599, 6, 160, kQuoteMarketChina, kKindStock, chiNextName);

  // Treasury and convertible bonds.
  u.AddRange(SH, 19500, 19799, 6, 50, kQuoteMarketChina, kKindBond, [&] {
    return u.UniqueName([&] {
      int year = rng.Range(16, 25);
      int no = rng.Range(1, 30);
      return Digits(year, 2) + "国债" + Digits(no, 2);
    });
  });
  // Convertibles follow all the stock ranges of their exchange, so RandomStock caches a complete
  // stock list.
  u.AddRange(SH, 110000, 113999, 6, 110, kQuoteMarketChina, kKindBond, [&] { return u.ConvertibleName(SH); });
  u.AddRange(SZ, 123000, 128999, 6, 100, kQuoteMarketChina, kKindBond, [&] { return u.ConvertibleName(SZ); });

  // Exchange funds.
  const int shEtfRanges[][2] = {{510000, 510999}, {512000, 512999}, {513000, 513999},
                                {515000, 516999}, {560000, 562999}, {588000, 588999}};
  // Each of the six ranges adds 35 ETFs.
  for (const auto& r : shEtfRanges)
    u.AddRange(SH, r[0], r[1], 6, 35, kQuoteMarketChina, kKindFund, [&] { return u.EtfName(); });
  u.AddRange(SH, 501000, 501999, 6, 40, kQuoteMarketChina, kKindFund, [&] { return u.LofName(); });
  u.AddRange(SZ, 159001, 159999, 6, 110, kQuoteMarketChina, kKindFund, [&] { return u.EtfName(); });
  u.AddRange(SZ, 160100, 169999, 6, 40, kQuoteMarketChina, kKindFund, [&] { return u.LofName(); });

  // New third board.
  u.AddRange(ST, 430001, 430999, 6, 150, kQuoteMarketThirdBoard, kKindStock, thirdName);
  u.AddRange(ST, 830001, 839999, 6, 150, kQuoteMarketThirdBoard, kKindStock, thirdName);
  u.AddRange(ST, 870001, 873999, 6, 100, kQuoteMarketThirdBoard, kKindStock, thirdName);

  // Open-end funds.
  const int fundRanges[][2] = {{1, 20999}, {110001, 110099}, {160001, 169999}, {519000, 519999}};
  const int fundCounts[] = {200, 20, 50, 30};
  for (int i = 0; i < 4; ++i)
    u.AddRange(OF, fundRanges[i][0], fundRanges[i][1], 6, fundCounts[i], kQuoteMarketChina, kKindFund,
               [&] { return u.OpenFundName(); });

  // United States: tickers of two to four letters.
  for (int added = 0, guard = 0; added < 220 && guard < 5000; ++guard) {
    std::string t = u.Ticker();
    if (u.Taken(US, t)) continue;
    u.Add(US, t, u.NewCompany(kBoardUS), kQuoteMarketUS, kKindStock);
    ++added;
  }

  // Hong Kong.
  u.AddRange(HK, 2, 3999, 5, 330, kQuoteMarketHongKong, kKindStock, [&] { return u.HongKongName(); });
  u.AddRange(HK, 6000, 9999, 5, 100, kQuoteMarketHongKong, kKindStock, [&] { return u.HongKongName(); });

  // Interbank bonds: yy + issuer + number.
  struct Issuer {
    int code;
    const char* name;
  };
  const Issuer issuers[] = {{0, "附息国债"}, {2, "国开"}, {3, "进出"}, {4, "农发"}};
  for (int added = 0, guard = 0; added < 120 && guard < 5000; ++guard) {
    int year = rng.Range(20, 25);
    const Issuer& is = issuers[rng.Below(4)];
    int no = rng.Range(1, 20);
    // Year 21, issuer 2 and number 5 give code "210205" and name "21国开05". There are 6 × 4 × 20 =
    // 480 possible codes for the 120 wanted.
    std::string bare = Digits(year, 2) + Digits(is.code, 2) + Digits(no, 2);
    if (u.Taken(IB, bare)) continue;
    u.Add(IB, bare, Digits(year, 2) + is.name + Digits(no, 2), kQuoteMarketOther, kKindBond);
    ++added;
  }

  // Futures.
  AddProducts(u, CF, kFinancialFutures, kIndexFutureMonths, 4);
  AddProducts(u, CF, kBondFutures, kBondFutureMonths, 3);
  AddProducts(u, SHF, kShanghaiFutures, kCommodityMonths, 4);
  AddProducts(u, DC, kDalianFutures, kCommodityMonths, 4);
  AddProducts(u, CZ, kZhengzhouFutures, kCommodityMonths, 4, true);

  // Theme indexes of the CSI family.
  u.AddRange(CI, 930600, 931999, 6, 25, kQuoteMarketChina, kKindIndex, [&] { return u.ThemeIndexName(); });

  std::vector<SecurityRecord> out = std::move(u.out());
  // Sorted by table, then by code string, so ids follow the table order and are the same for the
  // same seed.
  std::sort(out.begin(), out.end(), [](const SecurityRecord& a, const SecurityRecord& b) {
    return a.table != b.table ? a.table < b.table : a.code < b.code;
  });
  // Ids run from 1 to the record count.
  for (size_t i = 0; i < out.size(); ++i) out[i].id = (int32_t)(i + 1);
  // The industries are moved out only when a caller asks for them.
  if (industries) *industries = std::move(u.industries());
  return out;
}

}  // namespace

std::vector<SecurityRecord> GenerateSampleSecurities(unsigned seed) { return BuildUniverse(seed, nullptr); }

// Takes the full code with its suffix. The set is built once, on the first call.
bool IsSampleFlagship(const std::string& code) {
  static const std::set<std::string> codes = [] {
    std::set<std::string> out;
    for (const FixedStock& f : kShanghaiStocks) out.insert(std::string(f.code) + ".sh");
    for (const FixedStock& f : kShenzhenStocks) out.insert(std::string(f.code) + ".sz");
    for (const FixedStock& f : kHongKongStocks) out.insert(std::string(f.code) + ".hk");
    for (const FixedStock& f : kUnitedStatesStocks) out.insert(std::string(f.code) + ".us");
    return out;
  }();
  return codes.count(code) != 0;
}

// Maps full codes to indexes in SampleIndustries(). Only stocks named through a board generator or
// listed as fixed stocks have an entry. The first call for a seed rebuilds the whole universe
// under the lock. Entries are never removed and map nodes do not move, so the returned reference
// stays valid.
const std::map<std::string, int>& SampleIndustryOfStocks(unsigned seed) {
  static std::mutex mutex;  // guards bySeed
  static std::map<unsigned, std::map<std::string, int>> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bySeed.find(seed);
  if (it == bySeed.end()) {
    it = bySeed.emplace(seed, std::map<std::string, int>()).first;
    BuildUniverse(seed, &it->second);
  }
  return it->second;
}

}  // namespace Host
}  // namespace Quillon
