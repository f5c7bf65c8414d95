// Drives a generated competition page in Debian's chromium (headless) and checks
// what a user does on it: the company count, the search, the company background
// link and the insertion of a section into a report on the report server.
//
//   node competition_page.js PAGE.html SERVICES_URL
//
// Prints one "ok <check>: <detail>" line per passed check and exits 0, or prints
// "FAIL <check>: <reason>" and exits 1. PAGE.html must have been generated against
// the sample services at SERVICES_URL (its report-server address).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

function loadPlaywright() {
  const cache = path.resolve(__dirname, '..', '..', '..', '.npm-cache', 'node_modules', 'playwright-core');
  try {
    return require(cache);
  } catch (e) {
    try {
      return require('playwright-core');
    } catch (e2) {
      console.log('FAIL setup: playwright-core is not installed in ' + cache + ' (run ./scripts/setup.sh)');
      process.exit(1);
    }
  }
}

const CHROMIUM = '/usr/bin/chromium';
const TIMEOUT = 15000;

class CheckFailed extends Error {}
let step = 'start';  // named in the failure line of a wait that timed out

function check(name, cond, detail) {
  if (!cond) throw new CheckFailed(name + ': ' + detail);
}

async function post(servicesUrl, apiPath, body) {
  const res = await fetch(servicesUrl + apiPath, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body)
  });
  return res.json();
}

// State of every company card: title text, hit mark, title colour, expand text and
// state, and whether the section is shown in full.
function cards(page) {
  return page.$$eval('.companyItem', items => items.map(item => {
    const title = item.querySelector('.title');
    const name = title.querySelector('.name');
    const span = title.querySelector('.bSpan');
    return {
      name: name.textContent,
      symbol: title.querySelector('.symbol').textContent,
      hit: title.classList.contains('hit'),
      colour: getComputedStyle(name).color,
      expand: span.textContent,
      state: span.getAttribute('data-state'),
      open: item.querySelector('.content').classList.contains('open')
    };
  }));
}

async function search(page, text, how) {
  await page.fill('.searchInput', text);
  if (how === 'icon') await page.click('.searchIcon');
  else await page.press('.searchInput', 'Enter');
}

async function notice(page, text) {
  await page.waitForFunction(t => {
    const m = document.querySelector('.el-message');
    return m && m.textContent === t && getComputedStyle(m).display !== 'none';
  }, text, { timeout: TIMEOUT });
}

async function run(pagePath, servicesUrl) {
  const { chromium } = loadPlaywright();
  check('setup', fs.existsSync(CHROMIUM), CHROMIUM + ' is missing (run ./scripts/setup.sh)');
  check('setup', fs.existsSync(pagePath), 'no page ' + pagePath);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'verdan-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync']
  });
  try {
    const errors = [];
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', e => errors.push(e.message));
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction(() => window.app && window.app._isMounted && window.ELEMENT, null, { timeout: TIMEOUT });

    // Company count: the header's number is the number of cards.
    step = 'count';
    const total = Number(await page.textContent('.totalNum'));
    const all = await cards(page);
    check('count', all.length > 1 && total === all.length, 'header says ' + total + ', page has ' + all.length);
    console.log('ok count: ' + total + ' companies');
    const userid = await page.evaluate(() => window.app.userid);
    const currentType = await page.evaluate(() => window.app.currentType);
    check('values', userid && currentType, 'user id "' + userid + '", type "' + currentType + '"');
    // Markup quoted in the section texts stays text.
    check('escaping', await page.evaluate(() => window.__injected === undefined), 'a section text ran a script');
    // element-ui's style sheet finds its icon font beside it.
    check('assets', await page.evaluate(async () => (await document.fonts.load('14px element-icons')).length > 0),
          'the element-icons font did not load');

    step = 'search';
    // Search: open one card that will not match first, so that collapsing shows.
    const targetIndex = Math.min(all.length - 1, 40);
    const target = all[targetIndex];
    const other = all.findIndex(c => c.name.indexOf(target.name) < 0 && c.symbol.indexOf(target.name) < 0);
    check('search', other >= 0, 'no card without "' + target.name + '"');
    await page.locator('.companyItem .bSpan').nth(other).click();
    check('expand', (await cards(page))[other].expand === '收起>>', 'the expand control did not open its card');
    for (const [key, how] of [[target.name, 'enter'], [target.symbol.toUpperCase(), 'icon']]) {
      await search(page, key, how);
      await page.waitForFunction(() => document.querySelector('.companyItem .title.hit'), null, { timeout: TIMEOUT });
      const after = await cards(page);
      const needle = key.toLowerCase();
      let hits = 0;
      after.forEach((c, i) => {
        const match = (c.name + ' ' + c.symbol).toLowerCase().indexOf(needle) >= 0;
        const want = match ? ['收起>>', '1', true] : ['展开>>', '0', false];
        check('search', c.hit === match && c.open === want[2] && c.expand === want[0] && c.state === want[1],
              '"' + key + '": card ' + i + ' ' + JSON.stringify(c));
        if (match) {
          check('search', c.colour === 'rgb(255, 0, 0)', '"' + key + '": hit title colour ' + c.colour);
          hits++;
        }
      });
      check('search', hits >= 1 && after[targetIndex].hit && !after[other].hit,
            '"' + key + '" marked ' + hits + ' cards');
      // The page scrolls to the first hit.
      await page.waitForFunction(() => {
        const first = document.querySelector('.companyItem .title.hit').closest('.companyItem');
        const want = Math.min($(first).offset().top - 10, document.documentElement.scrollHeight - window.innerHeight);
        return Math.abs(window.scrollY - want) <= 1;
      }, null, { timeout: TIMEOUT });
      console.log('ok search (' + how + ') "' + key + '": ' + hits + ' of ' + after.length +
                  ' cards marked and expanded, the others collapsed');
    }
    step = 'no hit';
    await search(page, '没有这家企业XYZ', 'enter');
    await notice(page, '无相关搜索结果');
    const none = await cards(page);
    check('no hit', none.every(c => !c.hit && !c.open && c.expand === '展开>>'), 'cards still marked or open');
    console.log('ok no hit: 无相关搜索结果');
    step = 'empty search';
    await search(page, '', 'enter');
    await notice(page, '请输入搜索关键词');
    console.log('ok empty search: 请输入搜索关键词');

    // Insert the section into a report: the report list, one report's outline, "+".
    step = 'report';
    const reports = await post(servicesUrl, '/sx-api/API/getReport', { userid });
    check('report', reports.code === 0 && reports.data.length > 0, 'no reports: ' + JSON.stringify(reports));
    const report = reports.data[0].name;
    await page.locator('.companyItem a.addReport').nth(targetIndex).click();
    const list = page.locator('.reportDialog .reportList li');
    await list.first().waitFor({ state: 'visible', timeout: TIMEOUT });
    const shown = await list.allTextContents();
    check('report list', JSON.stringify(shown.map(s => s.trim())) === JSON.stringify(reports.data.map(r => r.name)),
          'dialog lists ' + JSON.stringify(shown));
    console.log('ok report list: ' + shown.map(s => s.trim()).join(', '));
    await list.filter({ hasText: report }).click();
    const plus = page.locator('.reportDialog .treeNode .plus');
    await plus.first().waitFor({ state: 'visible', timeout: TIMEOUT });
    const parentTitle = (await page.locator('.reportDialog .treeNode .nodeTitle').first().textContent()).trim();
    const childrenOf = async () => {
      const r = await post(servicesUrl, '/sx-api/API/getReport', { userid, name: report });
      check('report node', r.code === 0, JSON.stringify(r));
      const parent = r.data.tree.find(n => n.title === parentTitle);
      check('report node', parent, 'no node "' + parentTitle + '"');
      return parent.children || [];
    };
    const before = new Set((await childrenOf()).map(n => n.guid));
    step = 'report node';
    await plus.first().click();
    await notice(page, '节点添加成功');
    const added = (await childrenOf()).filter(n => !before.has(n.guid));
    check('report node', added.length === 1, 'new children under "' + parentTitle + '": ' + JSON.stringify(added));
    const node = added[0];
    check('report node', node.title === '竞争分析_' + target.name, 'title ' + node.title);
    const typePath = await page.evaluate(() => window.app.typePath());
    check('report node', typePath && node.type === 'date' &&
          /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(node.guid) &&
          node.data.url === typePath && typeof node.data.pattern === 'string' && node.data.pattern.length > 0 &&
          JSON.stringify(node.data.param) === JSON.stringify(
            [{ filed: 'symbol', value: [target.symbol] }, { filed: 'name', value: target.name }]),
          JSON.stringify(node));
    console.log('ok report node: ' + report + ' / ' + parentTitle + ' / ' + JSON.stringify(node));

    // A new report from the list dialog, dated from the local clock.
    step = 'new report';
    await page.click('.reportDialog .backBtn');
    await page.locator('.reportDialog .newReportBtn').click();
    const name = '浏览器测试报告 ' + Date.now();
    await page.locator('.newReportDialog .newReportName input').fill(name);
    // The report is dated when OK is clicked: a fixed local time for that click shows
    // which parts of the date are padded.
    await page.evaluate(() => {
      const Real = window.__RealDate = Date;
      window.Date = class extends Real {
        constructor(...a) { if (a.length) super(...a); else super(2026, 2, 5, 8, 4, 9); }
      };
    });
    await page.locator('.newReportDialog .newReportOk').click();
    await page.evaluate(() => { window.Date = window.__RealDate; });
    await list.filter({ hasText: name }).waitFor({ state: 'visible', timeout: TIMEOUT });
    const after = await post(servicesUrl, '/sx-api/API/getReport', { userid });
    const created = after.data.find(r => r.name === name);
    check('new report', created && created.time === '2026-03-05 8:4:9',
          JSON.stringify(created));
    console.log('ok new report: ' + JSON.stringify(created));
    await page.click('.reportDialog .el-dialog__headerbtn');
    await page.locator('.reportDialog .el-dialog').waitFor({ state: 'hidden', timeout: TIMEOUT });

    // Company background link: the pseudo-URL that the left frame opens, captured and
    // never loaded. Routing is switched on only now: while a route is active the
    // driver answers CORS pre-flights itself, which would hide the report server's.
    step = 'jumpToLink';
    const pseudo = [];
    let pseudoSeen;
    const firstPseudo = new Promise(resolve => { pseudoSeen = resolve; });
    await context.route(url => url.hostname === 'quillon.chrome.function', route => {
      pseudo.push(route.request().url());
      pseudoSeen();
      return route.abort();
    });
    const popup = context.waitForEvent('page', { timeout: TIMEOUT });
    await page.locator('.companyItem .title a.link').nth(targetIndex).click();
    await popup;
    let timer;
    await Promise.race([firstPseudo, new Promise(resolve => { timer = setTimeout(resolve, TIMEOUT); })]);
    clearTimeout(timer);
    check('jumpToLink', pseudo.length === 1, 'captured ' + JSON.stringify(pseudo));
    const url = pseudo[0];
    const prefix = /^http:\/\/quillon\.chrome\.function\/?\?fun=cmd_jumpurl&/;
    check('jumpToLink', prefix.test(url), url);
    const rest = url.replace(prefix, '');
    const marker = encodeURI('企业背景&url=');
    const at = rest.indexOf(marker);
    check('jumpToLink', at > 0, 'no "企业背景&url=" in ' + url);
    const label = decodeURI(rest.substring(0, at));
    const m = /^name=\((\d{3}\.\d{2})\)$/.exec(label);
    check('jumpToLink', m && Number(m[1]) >= 100 && Number(m[1]) <= 110, 'name part ' + label);
    const encoded = rest.substring(at + marker.length);
    const company = decodeURIComponent(encoded);
    check('jumpToLink', encodeURIComponent(company) === encoded, 'company page not encoded as one value: ' + encoded);
    const want = '/verdoNew/companybgc.html?userid=' + userid + '&symbol=' + target.symbol;
    check('jumpToLink', /^http:\/\/[^/]+\/verdoNew\/companybgc\.html\?/.test(company) && company.endsWith(want),
          'company page ' + company);
    console.log('ok jumpToLink: ' + url);
    console.log('ok jumpToLink company page: ' + company);

    check('script errors', errors.length === 0, errors.join(' | '));
    console.log('ok no script errors');
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const [pagePath, servicesUrl] = process.argv.slice(2);
if (!pagePath || !servicesUrl) {
  console.log('FAIL usage: node competition_page.js PAGE.html SERVICES_URL');
  process.exit(2);
}
run(pagePath, servicesUrl.replace(/\/+$/, '')).then(() => {
  console.log('competition page: all checks passed');
  process.exit(0);
}, e => {
  console.log('FAIL ' + (e instanceof CheckFailed ? e.message : step + ': ' + (e && e.stack || e)));
  process.exit(1);
});
